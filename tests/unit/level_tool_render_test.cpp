// tavro-level render: the editor's picture of a level as a PNG, against a golden picture and
// against the palette.

#include <gtest/gtest.h>

#include <filesystem>

#include "pixels/palette.h"
#include "support/golden.h"
#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/png_file.h"
#include "support/tool_levels.h"

namespace tavro {
namespace {

using testing::LevelFixture;
using testing::Maze;
using testing::Picture;
using testing::ReadPng;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

const std::string kData = TAVRO_TEST_DATA_DIR;

// Palette index as the picture's opaque RGBA pixel.
std::uint32_t Colour(int index) { return Argb8888Palette()[index] << 8 | 0xFF; }

// The picture the tool draws of the maze, and the PNG file's bytes into `png` if given.
Picture Render(const std::vector<std::string>& options, std::string* png = nullptr) {
  TempDir dir;
  WriteBytes(dir / "maze.RAW", Maze());
  std::vector<std::string> args = {"render", "maze.RAW", "-o", "out.png"};
  args.insert(args.end(), options.begin(), options.end());
  const auto result = RunLevelTool(args, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out + result.err, "");
  const auto picture = ReadPng(dir / "out.png");
  EXPECT_TRUE(picture.has_value());
  if (png != nullptr) *png = testing::ReadBytes(dir / "out.png").value_or("");
  return picture.value_or(Picture{});
}

// tests/data/tool/maze.png is the maze with the cursor on cell 10,12 showing code 2.
TEST(LevelToolRender, MatchesTheGoldenPicture) {
  const std::string golden_path = kData + "/tool/maze.png";
  const auto golden = ReadPng(golden_path);
  ASSERT_TRUE(golden);
  std::string png;
  const Picture picture = Render({"--cursor", "10,12,2"}, &png);
  ASSERT_EQ(picture.width, 320) << testing::KeepActual(golden_path, png);
  ASSERT_EQ(picture.height, 200) << testing::KeepActual(golden_path, png);
  int differ = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) differ += picture.At(x, y) != golden->At(x, y);
  EXPECT_EQ(differ, 0) << testing::KeepActual(golden_path, png);
  if (differ == 0) testing::ForgetActual(golden_path);
}

// What the editor draws where, from the level's own cells and starts.
TEST(LevelToolRender, ShowsTheGridMarkersAndCursorInThePalettesColours) {
  const Picture p = Render({"--cursor", "10,12,2"});
  struct Spot {
    const char* what;
    int x, y, index;
  };
  const Spot spots[] = {
      {"background, left of the grid", 0, 0, 0},
      {"solid corner at cell 1,1, base colour 2", 8 + 2, 8 + 2, 2},
      {"dot of cell 3,2", 24 + 4, 16 + 4, 25},
      {"power dot of cell 2,2", 16 + 3, 16 + 3, 26},
      {"wall end of cell 10,3, colour 2 + 1", 80 + 3, 24 + 0, 3},
      {"double wall of cell 4,3, colour 2 + 5", 32 + 0, 24 + 2, 7},
      {"crossing of cell 12,12, colour 2 + 5", 96 + 2, 96 + 0, 7},
      {"cursor on cell 10,12: code 2 in colour 5", 80 + 0, 96 + 2, 5},
      {"cell 10,12's own dot is hidden under the cursor's bar", 80 + 4, 96 + 4, 5},
      {"the Mok's marker on cell 10,18, white", 80 + 0, 144 + 0, 15},
      {"ghost a's marker on cell 9,14", 72 + 7, 112 + 7, 45},
      {"ghost b's marker on cell 10,14", 80 + 2, 112 + 1, 55},
      {"ghost c's marker on cell 11,14", 88 + 3, 112 + 3, 65},
      {"ghost d's marker on cell 10,10", 80 + 0, 80 + 7, 75},
      {"right of the grid", 168, 100, 0},
  };
  for (const Spot& s : spots) EXPECT_EQ(p.At(s.x, s.y), Colour(s.index)) << s.what;
}

TEST(LevelToolRender, WithoutCursorTheCellShowsItsOwnTile) {
  const Picture p = Render({});
  EXPECT_EQ(p.At(80 + 4, 96 + 4), Colour(25));  // cell 10,12's dot
  EXPECT_EQ(p.At(80 + 0, 96 + 2), Colour(0));
}

// Each output pixel shows the 1x picture's pixel it falls on: N x N pixels for one, and with
// --aspect 240 rows for the frame's 200.
// Each pixel shows the frame pixel under its centre, as in the window.
TEST(LevelToolRender, ScaleAndAspect) {
  const Picture one = Render({"--cursor", "10,12,2"});
  struct Case {
    std::vector<std::string> options;
    int scale, width, height;
  };
  const Case cases[] = {
      {{"--scale", "3"}, 3, 960, 600},
      {{"--aspect"}, 1, 320, 240},
      {{"--scale=2", "--aspect"}, 2, 640, 480},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--cursor", "10,12,2"});
    const Picture p = Render(options);
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    int differ = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        differ += p.At(x, y) !=
                  one.At((2 * x + 1) * 320 / (2 * p.width), (2 * y + 1) * 200 / (2 * p.height));
    EXPECT_EQ(differ, 0) << c.options[0];
  }
}

// The sheet with --screen holds each level's whole picture, in the order given, in a frame,
// with its label under it, and says where.
// The file manager's thumbnails are drawn from the .LEV, the file it can tell a level by.
TEST(LevelToolRender, DrawsTheLevOfALevelAsTheLevelFileItself) {
  TempDir dir;
  WriteBytes(dir / "maze.RAW", Maze());
  ASSERT_EQ(RunLevelTool({"export", "maze.RAW"}, dir.path()).status, 0);
  for (const char* input : {"maze.RAW", "maze.LEV"}) {
    const auto result =
        RunLevelTool({"render", input, "-o", std::string(input) + ".png"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
  }
  const auto from_raw = testing::ReadBytes(dir / "maze.RAW.png");
  ASSERT_TRUE(from_raw);
  EXPECT_EQ(testing::ReadBytes(dir / "maze.LEV.png"), from_raw);
  // Without -o, beside it as NAME.png.
  ASSERT_EQ(RunLevelTool({"render", "maze.LEV"}, dir.path()).status, 0);
  EXPECT_EQ(testing::ReadBytes(dir / "maze.png"), from_raw);
}

TEST(LevelToolRender, RefusesALevThatExportDidNotWrite) {
  TempDir dir;
  WriteBytes(dir / "maze.RAW", Maze());
  ASSERT_EQ(RunLevelTool({"export", "maze.RAW"}, dir.path()).status, 0);
  const std::string lev = testing::ReadBytes(dir / "maze.LEV").value_or("");
  ASSERT_GT(lev.size(), 100u);
  // The same numbers, spaced as export never writes them.
  std::string edited = lev;
  edited.insert(lev.find(',') + 1, " ");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a space after a comma", edited},
      {"cut short", lev.substr(0, lev.size() - 3)},
      {"the line ends of Unix",
       [&] {
         std::string s;
         for (const char c : lev)
           if (c != '\r') s += c;
         return s;
       }()},
      {"a level file's bytes", Maze()},
      {"longer than any export", lev + std::string(5000, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "other.LEV", c.bytes);
    const auto result = RunLevelTool({"render", "other.LEV", "-o", "out.png"}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("other.LEV"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
  }
}

TEST(LevelToolSheet, HoldsEachLevelsPictureInOrder) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", Maze());
  WriteBytes(dir / "B.RAW", LevelFixture("check/sealed_dot.level"));
  WriteBytes(dir / "C.RAW", LevelFixture("check/start_on_wall.level"));
  for (const char* name : {"A", "B", "C"})
    ASSERT_EQ(RunLevelTool({"render", std::string(name) + ".RAW"}, dir.path()).status, 0);
  const auto result =
      RunLevelTool({"sheet", "C.RAW", "A.RAW", "B.RAW", "-o", "sheet.png", "--columns", "2",
                    "--sort", "given", "--screen", "--no-findings"},
                   dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "1,1: C.RAW\n2,1: A.RAW\n1,2: B.RAW\n");
  const auto sheet = ReadPng(dir / "sheet.png");
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->width, 2 + 2 * (320 + 2));
  // Two rows of a picture and its label.
  const int cell = (sheet->height - 2) / 2 - 2;
  ASSERT_EQ(sheet->height, 2 + 2 * (cell + 2));
  ASSERT_GT(cell, 200);
  struct Place {
    const char* file;
    int left, top;
  };
  for (const Place& p :
       {Place{"C.png", 2, 2}, Place{"A.png", 324, 2}, Place{"B.png", 2, 2 + cell + 2}}) {
    const auto picture = ReadPng(dir / p.file);
    ASSERT_TRUE(picture);
    int differ = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) differ += sheet->At(p.left + x, p.top + y) != picture->At(x, y);
    EXPECT_EQ(differ, 0) << p.file;
  }
  // The frame between them, and the empty place, are grey.
  const std::uint32_t grey = 0x808080FF;
  for (const auto& [x, y] : {std::pair{0, 0}, {322, 100}, {100, 2 + cell}, {500, cell + 100}})
    EXPECT_EQ(sheet->At(x, y), grey) << x << "," << y;
  // Nothing is written or told when a level cannot be read, and each that cannot is named.
  WriteBytes(dir / "SHORT.RAW", "short");
  const auto bad = RunLevelTool(
      {"sheet", "A.RAW", "MISSING.RAW", "B.RAW", "SHORT.RAW", "-o", "bad.png"}, dir.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "tavro-level: MISSING.RAW: file not found (error 2)\n"
            "tavro-level: SHORT.RAW: 5 bytes, not a level file (a level file is 450 bytes)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.png"));
}

}  // namespace
}  // namespace tavro

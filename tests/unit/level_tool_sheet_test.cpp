// tavro-level sheet: the order of the levels, each level's own area against render's picture,
// the labels drawn by the font library, the findings' marks and legend.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "pixels/palette.h"
#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/png_file.h"
#include "support/tool_levels.h"
#include "tool/common/natural_order.h"
#include "tool/pictures/finding_marks.h"

namespace tavro {
namespace {

using level_tool::FindingKind;
using level_tool::NaturalLess;
using level_tool::NaturalSorted;
using testing::LevelFixture;
using testing::Maze;
using testing::Picture;
using testing::ReadPng;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

const std::string kData = TAVRO_TEST_DATA_DIR;
constexpr std::uint32_t kGrey = 0x808080FF;
constexpr int kFrame = 2;

std::uint32_t Opaque(level_tool::Rgb c) {
  return std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | 0xFF;
}

TEST(NaturalOrder, NumbersCompareByValue) {
  struct Case {
    const char* a;
    const char* b;
  };
  // a comes before b.
  const Case cases[] = {
      {"LEVEL1.RAW", "LEVEL2.RAW"},
      {"LEVEL2.RAW", "LEVEL10.RAW"},
      {"LEVEL9.RAW", "LEVEL10.RAW"},
      {"a7", "a07"},
      {"a07", "a7b"},
      {"x2y9", "x2y10"},
      {"x9y10", "x10y1"},
      {"LEVEL", "LEVEL1"},
      {"A.RAW", "B.RAW"},
      {"B.RAW", "a.RAW"},
      {"1", "a"},
      {"99999999999999999999998", "99999999999999999999999"},
      {"levels/L3", "levels/L20"},
      {"0", "00"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(NaturalLess(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(NaturalLess(c.b, c.a)) << c.b << " < " << c.a;
  }
  EXPECT_FALSE(NaturalLess("LEVEL1", "LEVEL1"));
  EXPECT_EQ(NaturalSorted({"LEVEL10.RAW", "LEVEL1.RAW", "LEVEL2.RAW", "LEVEL02.RAW"}),
            (std::vector<std::string>{"LEVEL1.RAW", "LEVEL2.RAW", "LEVEL02.RAW", "LEVEL10.RAW"}));
}

// A folder of levels and what the tool makes of them.
struct Sheet {
  testing::ProcessResult result;
  std::optional<Picture> picture;
};

Sheet MakeSheet(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "sheet");
  args.insert(args.end(), {"-o", "sheet.png"});
  Sheet s{RunLevelTool(args, dir.path()), std::nullopt};
  s.picture = ReadPng(dir / "sheet.png");
  return s;
}

Picture Rendered(const TempDir& dir, const std::string& level) {
  const auto r = RunLevelTool({"render", level, "-o", "render.png"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return ReadPng(dir / "render.png").value_or(Picture{});
}

// How many pixels of the sheet's rectangle differ from the render's rectangle.
int Differ(const Picture& sheet, int left, int top, const Picture& render, int from_x, int from_y,
           int width, int height) {
  int differ = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      differ += sheet.At(left + x, top + y) != render.At(from_x + x, from_y + y);
  return differ;
}

// By default the names go in natural order, and the picture follows what standard output says;
// each picture is the level's own area of render's picture (x and y 8 to 183 for the grid).
TEST(LevelToolSheet, NaturalOrderAndTheLevelsOwnArea) {
  TempDir dir;
  WriteBytes(dir / "LEVEL10.RAW", Maze());
  WriteBytes(dir / "LEVEL2.RAW", LevelFixture("check/clean.level"));
  WriteBytes(dir / "LEVEL1.RAW", LevelFixture("check/sealed_dot.level"));
  const Sheet s = MakeSheet(dir, {"LEVEL10.RAW", "LEVEL1.RAW", "LEVEL2.RAW", "--no-findings"});
  ASSERT_EQ(s.result.status, 0) << s.result.err;
  EXPECT_EQ(s.result.out, "1,1: LEVEL1.RAW\n2,1: LEVEL2.RAW\n3,1: LEVEL10.RAW\n");
  ASSERT_TRUE(s.picture);
  EXPECT_EQ(s.picture->width, kFrame + 3 * (160 + kFrame));
  int column = 0;
  for (const char* level : {"LEVEL1.RAW", "LEVEL2.RAW", "LEVEL10.RAW"}) {
    const Picture render = Rendered(dir, level);
    EXPECT_EQ(Differ(*s.picture, kFrame + column * 162, kFrame, render, 8, 8, 160, 176), 0)
        << level;
    ++column;
  }
  // Between and around the pictures, the frame.
  for (const auto& [x, y] : {std::pair{0, 0}, {162, 100}, {325, 50}, {100, 0}})
    EXPECT_EQ(s.picture->At(x, y), kGrey) << x << "," << y;

  const Sheet given =
      MakeSheet(dir, {"LEVEL10.RAW", "LEVEL1.RAW", "LEVEL2.RAW", "--sort", "given"});
  EXPECT_EQ(given.result.out, "1,1: LEVEL10.RAW\n2,1: LEVEL1.RAW\n3,1: LEVEL2.RAW\n");
  const auto bad = MakeSheet(dir, {"LEVEL1.RAW", "--sort", "size"});
  EXPECT_EQ(bad.result.status, 2);
  EXPECT_NE(bad.result.err.find("sheet: --sort is natural or given, not 'size'"), std::string::npos)
      << bad.result.err;
}

// --screen is render's whole picture; a start right of the grid widens the level's area to
// take it in.
TEST(LevelToolSheet, ScreenAndStartsRightOfTheGrid) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", Maze());
  const Picture render = Rendered(dir, "A.RAW");
  const Sheet screen = MakeSheet(dir, {"A.RAW", "--screen", "--no-findings"});
  ASSERT_TRUE(screen.picture) << screen.result.err;
  EXPECT_EQ(screen.picture->width, kFrame + 320 + kFrame);
  EXPECT_EQ(Differ(*screen.picture, kFrame, kFrame, render, 0, 0, 320, 200), 0);

  std::string outside = LevelFixture("check/start_outside_grid.level");
  WriteBytes(dir / "B.RAW", outside);
  const Picture off = Rendered(dir, "B.RAW");
  const Sheet wide = MakeSheet(dir, {"A.RAW", "B.RAW", "--no-findings"});
  ASSERT_TRUE(wide.picture) << wide.result.err;
  int last_column = 0;  // the frame's x right of the rightmost start
  for (int m = 0; m < 5; ++m)
    last_column =
        std::max(last_column, 8 * (1 + static_cast<std::uint8_t>(outside[440 + 2 * m]) / 12) + 8);
  ASSERT_GT(last_column, 168);
  const int width = last_column - 8;
  EXPECT_EQ(wide.picture->width, kFrame + 2 * (width + kFrame));
  EXPECT_EQ(Differ(*wide.picture, kFrame + width + kFrame, kFrame, off, 8, 8, width, 176), 0);
}

// Each finding's cell is outlined in its kind's colour; the plain picture has none of it.
TEST(LevelToolSheet, FindingsAreMarkedOnTheirCells) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", LevelFixture("check/sealed_dot.level"));
  const auto check = RunLevelTool({"check", "A.RAW"}, dir.path());
  // "A.RAW:X,Y: dot cannot be reached ..."
  const auto colon = check.out.find(':', 6);
  ASSERT_NE(colon, std::string::npos) << check.out;
  const int cx = std::stoi(check.out.substr(6)),
            cy = std::stoi(check.out.substr(check.out.find(',') + 1));
  const Sheet marked = MakeSheet(dir, {"A.RAW"});
  ASSERT_TRUE(marked.picture) << marked.result.err;
  const std::uint32_t colour = Opaque(level_tool::ColourOf(FindingKind::kUnreached));
  // Cell X,Y lies at (8X, 8Y) of the frame, (8X - 8, 8Y - 8) of the area.
  const int left = kFrame + 8 * cx - 8, top = kFrame + 8 * cy - 8;
  for (int d = 0; d < 8; ++d) {
    EXPECT_EQ(marked.picture->At(left + d, top), colour) << d;
    EXPECT_EQ(marked.picture->At(left + d, top + 7), colour) << d;
    EXPECT_EQ(marked.picture->At(left, top + d), colour) << d;
    EXPECT_EQ(marked.picture->At(left + 7, top + d), colour) << d;
  }
  const Sheet plain = MakeSheet(dir, {"A.RAW", "--no-findings"});
  ASSERT_TRUE(plain.picture);
  EXPECT_EQ(Differ(*plain.picture, kFrame, kFrame, Rendered(dir, "A.RAW"), 8, 8, 160, 176), 0);
  // The legend's swatch is in the colour too, below every label; the plain sheet has no legend.
  int legend = 0;
  for (int y = kFrame + 176; y < marked.picture->height; ++y)
    for (int x = 0; x < marked.picture->width; ++x) legend += marked.picture->At(x, y) == colour;
  EXPECT_GT(legend, 16);
  EXPECT_LT(plain.picture->height, marked.picture->height);
}

// The marks can never be taken for a colour the editor draws with.
TEST(LevelToolSheet, MarkColoursAreFarFromThePalette) {
  for (const auto& style : level_tool::FindingStyles()) {
    for (const std::uint32_t argb : Argb8888Palette()) {
      const int dr = std::abs(int((argb >> 16) & 0xFF) - style.colour.r);
      const int dg = std::abs(int((argb >> 8) & 0xFF) - style.colour.g);
      const int db = std::abs(int(argb & 0xFF) - style.colour.b);
      EXPECT_GE(std::max({dr, dg, db}), 8)
          << style.legend << " near palette colour " << std::hex << argb;
    }
  }
  std::set<std::tuple<int, int, int>> distinct;
  for (const auto& style : level_tool::FindingStyles())
    distinct.insert({style.colour.r, style.colour.g, style.colour.b});
  EXPECT_EQ(distinct.size(), level_tool::FindingStyles().size());
}

// The label's rectangle of the only level on the sheet.
std::vector<std::uint32_t> Label(const Picture& p) {
  std::vector<std::uint32_t> pixels;
  for (int y = kFrame + 176; y < p.height - kFrame; ++y)
    for (int x = kFrame; x < kFrame + 160; ++x) pixels.push_back(p.At(x, y));
  return pixels;
}

// The name is drawn as text: names differ on the picture; a byte that is no UTF-8 shows as
// \xNN, exactly as a name holding those four characters; a UTF-8 name shows its characters.
TEST(LevelToolSheet, LabelsShowAnyFileName) {
  TempDir dir;
  const auto label = [&](const std::string& name) {
    WriteBytes(dir / name, LevelFixture("check/clean.level"));
    const Sheet s = MakeSheet(dir, {name, "--no-findings"});
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    return s.picture ? Label(*s.picture) : std::vector<std::uint32_t>{};
  };
  const auto one = label("LEVEL1.RAW");
  const auto two = label("LEVEL2.RAW");
  ASSERT_FALSE(one.empty());
  EXPECT_NE(one, two);
  const std::size_t lit =
      std::count_if(one.begin(), one.end(), [](std::uint32_t p) { return p != 0x000000FF; });
  EXPECT_GT(lit, 50u) << "no text drawn";
  EXPECT_EQ(label("\xff"
                  "A.RAW"),
            label("\\xff"
                  "A.RAW"));
  EXPECT_NE(label("\xc3\xa9"
                  "A.RAW"),
            label("\\xc3\\xa9"
                  "A.RAW"));
}

// The labels as they are drawn: a name wrapped over two lines and cut in its middle, one in
// UTF-8, the counts, findings without a cell in their colour and the legend in two rows.
TEST(LevelToolSheet, LabelsMatchTheGoldenPicture) {
  TempDir dir;
  WriteBytes(dir / "A long name that wraps over two lines and is then cut in its middle.RAW",
             LevelFixture("check/no_pellets.level"));
  WriteBytes(dir / "\xc3\xa9 \xc3\xbc \xc3\x9f \xe2\x80\x94 \xce\xa9.RAW",
             LevelFixture("check/sealed_dot.level"));
  WriteBytes(dir / "LEVEL1.RAW", LevelFixture("check/start_on_wall.level"));
  WriteBytes(dir / "LEVEL2.RAW", LevelFixture("check/code_without_tile.level"));
  WriteBytes(dir / "maze.RAW", Maze());
  std::vector<std::string> names = dir.Entries();
  names.insert(names.end(), {"--columns", "3"});
  const Sheet s = MakeSheet(dir, names);
  ASSERT_EQ(s.result.status, 0) << s.result.err;
  EXPECT_TRUE(testing::TextMatchesGolden(dir / "sheet.png", kData + "/tool/labels_sheet.png"));
}

// A finding with no cell is written under the label in its colour (the rest of the label is
// white and grey, and antialiased text shows the colour only as shades of it).
TEST(LevelToolSheet, FindingsWithoutACellAreWrittenUnderTheLabel) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", LevelFixture("check/no_pellets.level"));
  WriteBytes(dir / "B.RAW", LevelFixture("check/clean.level"));
  const Sheet s = MakeSheet(dir, {"A.RAW", "B.RAW", "--columns", "1"});
  ASSERT_TRUE(s.picture) << s.result.err;
  const level_tool::Rgb colour = level_tool::ColourOf(FindingKind::kLevel);
  ASSERT_GT(colour.r - colour.b, 80);
  const int cell = (s.picture->height - kFrame) / 2;  // no legend: nothing is marked
  // In the label's rows, below the level's 176.
  auto count = [&](int top) {
    int n = 0;
    for (int y = top + kFrame + 176; y < top + cell; ++y)
      for (int x = 0; x < s.picture->width; ++x) {
        const std::uint32_t p = s.picture->At(x, y);
        n += int(p >> 24) - int((p >> 8) & 0xFF) > 60;
      }
    return n;
  };
  EXPECT_GT(count(0), 10);
  EXPECT_EQ(count(cell), 0);
}

// A sheet on standard output is the PNG alone; the places go to standard error.
TEST(LevelToolSheet, OnStandardOutput) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", Maze());
  const auto r = RunLevelTool({"sheet", "A.RAW", "-o", "-"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "1,1: A.RAW\n");
  WriteBytes(dir / "out.png", r.out);
  const auto picture = ReadPng(dir / "out.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, kFrame + 160 + kFrame);
}

}  // namespace
}  // namespace tavro

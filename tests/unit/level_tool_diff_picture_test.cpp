// tavro-level diff --png: the picture of a change, and the README's git difftool recipe run
// by the real git.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pixels/palette.h"
#include "support/host_files.h"
#include "support/level_text.h"
#include "support/level_tool_process.h"
#include "support/png_file.h"
#include "support/run_process.h"
#include "support/tool_levels.h"
#include "tool/pictures/diff_picture.h"

namespace tavro {
namespace {

using level_tool::kChangeColour;
using testing::LevelFixture;
using testing::Maze;
using testing::Picture;
using testing::ReadPng;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::uint32_t kChange = std::uint32_t{kChangeColour.r} << 24 |
                                  std::uint32_t{kChangeColour.g} << 16 |
                                  std::uint32_t{kChangeColour.b} << 8 | 0xFF;
constexpr int kGap = 2;

bool Outlined(const Picture& p, int left, int top) {
  for (int d = 0; d < 8; ++d)
    if (p.At(left + d, top) != kChange || p.At(left + d, top + 7) != kChange ||
        p.At(left, top + d) != kChange || p.At(left + 7, top + d) != kChange)
      return false;
  return true;
}

// Cells outlined on one side, in reading order, found by their outlines.
std::vector<std::pair<int, int>> OutlinedCells(const Picture& p, int left, int top) {
  std::vector<std::pair<int, int>> cells;
  for (int y = 1; y <= 22; ++y)
    for (int x = 1; x <= 20; ++x)
      if (Outlined(p, left + 8 * (x - 1), top + 8 * (y - 1))) cells.push_back({x, y});
  return cells;
}

// The names above the sides, at twice the size: one of them in UTF-8.
TEST(LevelToolDiffPicture, NamesMatchTheGoldenPicture) {
  TempDir dir;
  WriteBytes(dir / "maze.RAW", Maze());
  WriteBytes(dir / "\xc3\xa9 \xc3\xbc \xc3\x9f \xe2\x80\x94 \xce\xa9.RAW",
             LevelFixture("check/sealed_dot.level"));
  const auto r =
      RunLevelTool({"diff", "maze.RAW", "\xc3\xa9 \xc3\xbc \xc3\x9f \xe2\x80\x94 \xce\xa9.RAW",
                    "--png", "d.png", "--scale", "2"},
                   dir.path());
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(testing::TextMatchesGolden(
      dir / "d.png", std::string(TAVRO_TEST_DATA_DIR) + "/tool/labels_diff.png"));
}

// Each side is the level's own area as render draws it, but for the outlines of the changed
// cell and of both cells of the moved start, the same on both sides.
// How many pixels of the two headings differ.
int HeadingsDiffer(const Picture& p) {
  const int top = p.height - kGap - 176;
  int differ = 0;
  for (int y = kGap; y < top; ++y)
    for (int x = 0; x < 160; ++x) differ += p.At(kGap + x, y) != p.At(164 + x, y);
  return differ;
}

TEST(LevelToolDiffPicture, OutlinesEveryChangeOnBothSides) {
  TempDir dir;
  std::string after = Maze();
  after[(6 - 1) * 22 + (4 - 1)] = 1;       // cell 6,4
  after[440] = static_cast<char>(12 * 4);  // the Mok from column 10 to column 5
  WriteBytes(dir / "before.RAW", Maze());
  WriteBytes(dir / "after.RAW", after);
  const auto r = RunLevelTool({"diff", "before.RAW", "after.RAW", "--png", "d.png"}, dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("6,4: 20 (double corner, top and left) -> 1 ("), std::string::npos) << r.out;
  const auto p = ReadPng(dir / "d.png");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->width, kGap + 2 * (160 + kGap));
  const int top = p->height - kGap - 176;  // the names above
  ASSERT_GT(top, kGap + 8);
  const std::vector<std::pair<int, int>> expected = {{6, 4}, {5, 18}, {10, 18}};
  EXPECT_EQ(OutlinedCells(*p, kGap, top), expected);
  EXPECT_EQ(OutlinedCells(*p, kGap + 160 + kGap, top), expected);
  // Away from the outlines, render's pixels.
  for (const auto& [file, left] : {std::pair{"before.RAW", kGap}, {"after.RAW", 164}}) {
    ASSERT_EQ(RunLevelTool({"render", file, "-o", "r.png"}, dir.path()).status, 0);
    const auto render = ReadPng(dir / "r.png");
    int differ = 0;
    for (int y = 0; y < 176; ++y)
      for (int x = 0; x < 160; ++x) {
        const bool in_outline = p->At(left + x, top + y) == kChange;
        differ += !in_outline && p->At(left + x, top + y) != render->At(8 + x, 8 + y);
      }
    EXPECT_EQ(differ, 0) << file;
  }
  // The names differ, so do the headings.
  EXPECT_GT(HeadingsDiffer(*p), 20);
}

// git difftool's two sides are files of one name in two folders.
TEST(LevelToolDiffPicture, LabelsSayWhichSideIsWhich) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  std::string after = Maze();
  after[0] = 0;
  WriteBytes(dir / "a/L.RAW", Maze());
  WriteBytes(dir / "b/L.RAW", after);
  auto draw = [&](std::vector<std::string> labels) {
    std::vector<std::string> args = {"diff", "a/L.RAW", "b/L.RAW", "--png", "d.png"};
    args.insert(args.end(), labels.begin(), labels.end());
    const auto r = RunLevelTool(args, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    return ReadPng(dir / "d.png");
  };
  const auto unlabelled = draw({});
  const auto labelled = draw({"--label-before", "before: L.RAW", "--label-after", "after: L.RAW"});
  const auto as_names = draw({"--label-before", "L.RAW", "--label-after", "L.RAW"});
  ASSERT_TRUE(unlabelled && labelled && as_names);
  EXPECT_EQ(HeadingsDiffer(*unlabelled), 0);
  EXPECT_GT(HeadingsDiffer(*labelled), 20);
  EXPECT_EQ(as_names->rgba, unlabelled->rgba);

  const auto r = RunLevelTool({"diff", "a/L.RAW", "b/L.RAW", "--label-after", "x"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("diff: --label-before and --label-after name the sides of --png's picture"),
            std::string::npos)
      << r.err;
}

TEST(LevelToolDiffPicture, TheSameLevelsHaveNoOutlinesAndPngNamesAFile) {
  TempDir dir;
  WriteBytes(dir / "a.RAW", LevelFixture("check/clean.level"));
  const auto same = RunLevelTool({"diff", "a.RAW", "a.RAW", "--png", "d.png"}, dir.path());
  EXPECT_EQ(same.status, 0) << same.err;
  const auto p = ReadPng(dir / "d.png");
  ASSERT_TRUE(p);
  int changed = 0;
  for (int y = 0; y < p->height; ++y)
    for (int x = 0; x < p->width; ++x) changed += p->At(x, y) == kChange;
  EXPECT_EQ(changed, 0);
  const auto out = RunLevelTool({"diff", "a.RAW", "a.RAW", "--png", "-"}, dir.path());
  EXPECT_EQ(out.status, 2);
  EXPECT_NE(out.err.find("diff: --png names the picture's file"), std::string::npos) << out.err;
}

TEST(LevelToolDiffPicture, TheChangeColourIsFarFromThePalette) {
  for (const std::uint32_t argb : Argb8888Palette()) {
    const int dr = std::abs(int((argb >> 16) & 0xFF) - kChangeColour.r);
    const int dg = std::abs(int((argb >> 8) & 0xFF) - kChangeColour.g);
    const int db = std::abs(int(argb & 0xFF) - kChangeColour.b);
    EXPECT_GE(std::max({dr, dg, db}), 8) << std::hex << argb;
  }
}

// The README's config line for the tool that opens the picture, as it stands there.
std::string OpeningToolConfig() {
  std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/README.md");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("    $ git config difftool.tavro-open.cmd ")) return line.substr(6);
  return "";
}

// git difftool with the README's second tool writes the picture outside the work tree and
// hands it to xdg-open: here a stand-in on the PATH that notes what it was given.
TEST(LevelToolDiffPicture, TheDifftoolRecipeOpensThePicture) {
  const std::string config = OpeningToolConfig();
  ASSERT_FALSE(config.empty()) << "no difftool.tavro-open.cmd in the README";
  TempDir dir;
  const std::string work = dir / "work";
  std::filesystem::create_directories(work + "/levels");
  testing::ProcessOptions options = testing::GitWithTool(work);
  options.env["XDG_CACHE_HOME"] = dir / "cache";
  std::filesystem::create_directories(dir / "bin");
  WriteBytes(dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$HOME/../opened\"\n");
  std::filesystem::permissions(dir / "bin/xdg-open", std::filesystem::perms::owner_all);
  options.env["PATH"] = (dir / "bin") + ":" + *options.env["PATH"];
  auto shell = [&](const std::string& command) {
    return testing::RunProcess({"/bin/sh", "-c", "exec 2>&1; " + command}, options);
  };
  WriteBytes(work + "/levels/LEVEL1.RAW", Maze());
  ASSERT_EQ(shell("tavro-level export levels/LEVEL1.RAW && git init -q && git config user.email "
                  "d@example.org && git config user.name D && git add levels && git commit -qm l")
                .status,
            0);
  std::string changed = Maze();
  changed[0] = 0;
  WriteBytes(work + "/levels/LEVEL1.RAW", changed);
  ASSERT_EQ(shell(config + " && tavro-level export levels/LEVEL1.RAW").status, 0);
  const auto run = shell("git difftool -y -t tavro-open");
  EXPECT_EQ(run.out,
            "levels/LEVEL1.LEV: not a .RAW, skipped\n"
            "1,1: 5 (solid corner, right and bottom) -> 0 (empty)\n");
  const std::string picture_file = dir / "cache/tavro-diff/levels/LEVEL1.png";
  EXPECT_EQ(testing::ReadBytes(dir / "opened").value_or(""), picture_file + "\n");
  const auto picture = ReadPng(picture_file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, kGap + 2 * (160 + kGap));
  EXPECT_GT(HeadingsDiffer(*picture), 20);  // before and after, not the one name twice
  EXPECT_EQ(shell("git status --porcelain --untracked-files=all").out,
            " M levels/LEVEL1.LEV\n M levels/LEVEL1.RAW\n");
}

}  // namespace
}  // namespace tavro

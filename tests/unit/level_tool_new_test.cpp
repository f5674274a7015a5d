// tavro-level new: a level to begin with, or the walls and starts of another, never written
// over an existing level unless asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"

namespace tavro {
namespace {

using testing::LevelFixture;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

const std::string kExamples = std::string(TAVRO_SOURCE_DIR) + "/examples";

bool IsWall(int code) {
  return (code >= 1 && code <= 10) || (code >= 12 && code <= 15) || (code >= 17 && code <= 23);
}

int CodeAt(const std::string& raw, int x, int y) {
  return static_cast<unsigned char>(raw[static_cast<std::size_t>((x - 1) * 22 + (y - 1))]);
}

// The cell of each start, from its two bytes.
std::vector<std::pair<int, int>> StartCells(const std::string& raw) {
  std::vector<std::pair<int, int>> cells;
  for (std::size_t i = 440; i < 450; i += 2)
    cells.push_back({static_cast<unsigned char>(raw[i]) / 12 + 1,
                     static_cast<unsigned char>(raw[i + 1]) / 12 + 1});
  return cells;
}

// The new level is whole: both files as the editor saves them (check finds a .LEV out of
// step), walls all round, the five starts on open cells of their own, and nothing for check.
TEST(LevelToolNew, WritesALevelThatCheckPasses) {
  TempDir dir;
  const auto made = RunLevelTool({"new", "LEVEL4"}, dir.path());
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out,
            "wrote LEVEL4.RAW and LEVEL4.LEV; 'tavro LEVEL4' edits it (press L to load it)\n");
  EXPECT_EQ(made.err, "");
  const auto checked = RunLevelTool({"check", "LEVEL4.RAW"}, dir.path());
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "LEVEL4.RAW: 72 pellets\n");

  const std::string raw = ReadBytes(dir / "LEVEL4.RAW").value_or("");
  ASSERT_EQ(raw.size(), 450u);
  for (int x = 1; x <= 20; ++x)
    for (int y = 1; y <= 22; ++y)
      if (x == 1 || x == 20 || y == 1 || y == 22) {
        EXPECT_TRUE(IsWall(CodeAt(raw, x, y))) << x << "," << y;
      }
  const auto starts = StartCells(raw);
  EXPECT_EQ(std::set(starts.begin(), starts.end()).size(), 5u);
  for (const auto& [x, y] : starts) {
    EXPECT_TRUE(x > 1 && x < 20 && y > 1 && y < 22) << x << "," << y;
    EXPECT_FALSE(IsWall(CodeAt(raw, x, y))) << x << "," << y;
  }
}

// A name that is there already, as either file or as a link to nowhere, is never written
// over, and the files are left as they were; --force replaces them.
TEST(LevelToolNew, RefusesAnExistingLevelUnlessForced) {
  const std::string old = LevelFixture("check/clean.level");
  for (const std::string existing : {"L.RAW", "L.LEV", "link"}) {
    SCOPED_TRACE(existing);
    TempDir dir;
    const std::string there = existing == "link" ? "L.LEV" : existing;
    if (existing == "link")
      std::filesystem::create_symlink(dir / "nowhere", dir / there);
    else
      WriteBytes(dir / there, old);
    const auto refused = RunLevelTool({"new", "L"}, dir.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "tavro-level: " + there +
                               " is there already; choose another name, or give --force to "
                               "replace it\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    if (existing != "link") {
      EXPECT_EQ(ReadBytes(dir / there), old);
    }

    const auto forced = RunLevelTool({"new", "L", "--force"}, dir.path());
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(RunLevelTool({"check", "L.RAW"}, dir.path()).status, 0);
  }
}

// --from keeps the walls and the starts of the level given, and lays a dot on every open cell
// the Mok can reach: the example's walled-in corners by the tunnel stay empty.
TEST(LevelToolNew, FromAnotherLevelKeepsItsWallsAndStarts) {
  TempDir dir;
  const auto made = RunLevelTool({"new", "L", "--from", kExamples + "/LEVEL1.RAW"}, dir.path());
  EXPECT_EQ(made.status, 0) << made.err;
  const std::string from = ReadBytes(kExamples + "/LEVEL1.RAW").value_or("");
  const std::string raw = ReadBytes(dir / "L.RAW").value_or("");
  ASSERT_EQ(raw.size(), 450u);
  EXPECT_EQ(raw.substr(440), from.substr(440));
  for (int x = 1; x <= 20; ++x)
    for (int y = 1; y <= 22; ++y) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      if (IsWall(CodeAt(from, x, y)))
        EXPECT_EQ(CodeAt(raw, x, y), CodeAt(from, x, y));
      else
        EXPECT_TRUE(CodeAt(raw, x, y) == 11 || CodeAt(raw, x, y) == 0);
    }
  // Cell 1,8 is walled in on three sides and by the grid's edge; 1,10 is the tunnel.
  EXPECT_EQ(CodeAt(raw, 1, 8), 0);
  EXPECT_EQ(CodeAt(raw, 1, 10), 11);
  EXPECT_EQ(CodeAt(raw, 10, 10), 11);
  EXPECT_EQ(RunLevelTool({"check", "L.RAW"}, dir.path()).status, 0);
}

// A level whose starts need work gives a level that needs the same work: written, and the
// findings said as check says them.
TEST(LevelToolNew, FromALevelWithFindingsSaysThem) {
  TempDir dir;
  const auto made = RunLevelTool({"new", "D", "--from", kExamples + "/DRAFT.RAW"}, dir.path());
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.err, "D.RAW:9,9: ghost a starts on a wall (code 13)\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "D.LEV"));
}

TEST(LevelToolNew, TheNameIsTheEditorsOrTheLevelFiles) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"new", "A.RAW"}, 0, ""},
      {{"new"}, 2, "tavro-level: new: one name, not 0\nTry 'tavro-level new --help'.\n"},
      {{"new", "A", "B"}, 2, "tavro-level: new: one name, not 2\nTry 'tavro-level new --help'.\n"},
      {{"new", "-"}, 2, "tavro-level: new: '-' names no level\nTry 'tavro-level new --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
    TempDir dir;
    const auto result = RunLevelTool(c.args, dir.path());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(std::filesystem::exists(dir / "A.RAW") && std::filesystem::exists(dir / "A.LEV"),
              c.status == 0);
  }
}

}  // namespace
}  // namespace tavro

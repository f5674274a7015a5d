// tavro-level check on small fixture levels, each showing one finding.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/host_files.h"
#include "support/level_text.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"

namespace tavro {
namespace {

using testing::Maze;
using testing::ReadLevelText;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

const std::string kData = TAVRO_TEST_DATA_DIR;

// Every fixture in check/ holds the lines that check prints for it, after the file's name.
TEST(LevelToolCheck, EachFixtureGivesItsFindingsAndThePelletCount) {
  int fixtures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kData + "/check")) {
    ++fixtures;
    SCOPED_TRACE(entry.path().filename().string());
    const auto level = ReadLevelText(entry.path());
    TempDir dir;
    WriteBytes(dir / "LEVEL.RAW", level.raw);
    std::string expected;
    for (const std::string& line : level.expect) expected += "LEVEL.RAW" + line + "\n";
    const auto result = RunLevelTool({"check", "LEVEL.RAW"}, dir.path());
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, level.expect.size() == 1 ? 0 : 1);  // the pellet count alone: clean
  }
  EXPECT_GE(fixtures, 9);
}

// The maze is playable but for its 280 pellets, whose count the game's byte cuts to 24.
TEST(LevelToolCheck, TheMazeFixtureHasOnlyTooManyPellets) {
  TempDir dir;
  WriteBytes(dir / "maze.RAW", Maze());
  const auto result = RunLevelTool({"check", "maze.RAW"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "maze.RAW: 280 pellets, more than the 255 that the .LEV header's byte can hold; the "
            "game would count 24\n"
            "maze.RAW: 280 pellets\n");
}

// The Mok cannot walk through walls of any kind, and nothing stops it but walls.
TEST(LevelToolCheck, WallsAreTheSolidWallsWallEndsDoubleWallsAndTheCrossing) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // A corridor along row 1: the Mok on cell 1,1, a dot on 3,1, `code` between them, and
    // walls (code 2) on all of row 2.
    std::string raw(450, '\0');
    for (int x = 1; x <= 20; ++x) raw[(x - 1) * 22 + 1] = 2;
    raw[1 * 22] = static_cast<char>(code);
    raw[2 * 22] = 11;
    raw[440 + 2] = 12 * 10;  // ghost a elsewhere, so the markers count as placed
    TempDir dir;
    WriteBytes(dir / "L.RAW", raw);
    const auto result = RunLevelTool({"check", "L.RAW"}, dir.path());
    const bool wall =
        (code >= 1 && code <= 10) || (code >= 12 && code <= 15) || (code >= 17 && code <= 23);
    const bool reached = result.out.find("L.RAW:3,1: dot cannot be reached") == std::string::npos;
    EXPECT_EQ(reached, !wall) << result.out;
    EXPECT_EQ(result.out.find("L.RAW:2,1: code") != std::string::npos, code > 23) << result.out;
  }
}

}  // namespace
}  // namespace tavro

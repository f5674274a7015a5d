// check and info with --format json: one document for all the files, with the field names
// the manual page gives, and the same exit status as the text.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"

namespace tavro {
namespace {

using nlohmann::json;
using testing::LevelFixture;
using testing::Maze;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

// Runs check and info with JSON output on levels written to a temporary folder, parses what they
// print and, where it can, compares it with the plain text for the same level, so the two forms
// cannot drift apart unnoticed. File names are passed relative to that folder, which is why they
// appear bare in the document and the messages. The exit status is checked beside the status in
// the document for check, and a usage error must leave standard output empty.
TEST(LevelToolJson, CheckListsEachFileWithItsFindingsCountsAndStatus) {
  TempDir dir;
  WriteBytes(dir / "clean.RAW", LevelFixture("check/clean.level"));
  WriteBytes(dir / "wall.RAW", LevelFixture("check/start_on_wall.level"));
  WriteBytes(dir / "maze.RAW", Maze());
  const auto r = RunLevelTool(
      {"check", "--format", "json", "clean.RAW", "wall.RAW", "maze.RAW", "missing.RAW"},
      dir.path());
  // The missing file's 2 outweighs the 1 of wall.RAW, yet the files before it are still reported
  // in full.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tavro-level: missing.RAW: file not found (error 2)\n");
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["command"], "check");
  EXPECT_EQ(doc["status"], 2);
  ASSERT_EQ(doc["files"].size(), 4u);

  const json& clean = doc["files"][0];
  EXPECT_EQ(clean["file"], "clean.RAW");
  EXPECT_EQ(clean["status"], 0);
  EXPECT_TRUE(clean["error"].is_null());
  EXPECT_EQ(clean["findings"], json::array());
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ(clean["counts"], (json{{"findings", 0}, {"pellets", 252}}));

  // The same findings as the text, in the same order, with their cells.
  const auto text = RunLevelTool({"check", "wall.RAW"}, dir.path());
  const json& wall = doc["files"][1];
  EXPECT_EQ(wall["status"], 1);
  // Rebuilds the text output from the JSON: "file:x,y: message" for a finding with a cell, "file:
  // message" for one without, then the pellet line. get<std::string> drops the quotes that dump
  // would keep, while dump prints the numbers plainly.
  std::string lines;
  for (const json& f : wall["findings"]) {
    lines += f["file"].get<std::string>();
    if (!f["x"].is_null()) lines += ":" + f["x"].dump() + "," + f["y"].dump();
    lines += ": " + f["message"].get<std::string>() + "\n";
  }
  lines += "wall.RAW: " + wall["counts"]["pellets"].dump() + " pellets\n";
  EXPECT_EQ(lines, text.out);
  EXPECT_EQ(wall["counts"]["findings"], wall["findings"].size());

  const json& maze = doc["files"][2];
  ASSERT_EQ(maze["findings"].size(), 1u);
  // A finding with no cell still carries both keys, set to null; reading an absent key from a
  // const json is not allowed.
  EXPECT_TRUE(maze["findings"][0]["x"].is_null());
  EXPECT_TRUE(maze["findings"][0]["y"].is_null());

  const json& missing = doc["files"][3];
  // Comparing the whole object also proves that an unreadable file has no findings or counts keys,
  // not even empty ones.
  EXPECT_EQ(missing, (json{{"file", "missing.RAW"},
                           {"status", 2},
                           {"error", "missing.RAW: file not found (error 2)"}}));
}

// The worst file decides the status wherever it stands; a name of bytes that are no UTF-8
// keeps every other character, and each of those bytes becomes U+FFFD.
TEST(LevelToolJson, TheStatusIsTheWorstFilesAndANameNeedNotBeUtf8) {
  TempDir dir;
  // Neither byte can occur anywhere in valid UTF-8, so each is replaced on its own.
  const std::string wall = "wall\xff\xfe.RAW";
  WriteBytes(dir / wall, LevelFixture("check/start_on_wall.level"));
  WriteBytes(dir / "clean.RAW", LevelFixture("check/clean.level"));
  // The file with findings comes first, so a status taken from the last file alone would be 0 and
  // fail.
  const auto r = RunLevelTool({"check", "--format", "json", wall, "clean.RAW"}, dir.path());
  EXPECT_EQ(r.status, 1);
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["status"], 1);
  ASSERT_EQ(doc["files"].size(), 2u);
  EXPECT_EQ(doc["files"][0]["file"], "wall\uFFFD\uFFFD.RAW");
  ASSERT_FALSE(doc["files"][0]["findings"].empty());
  EXPECT_EQ(doc["files"][0]["findings"][0]["file"], "wall\uFFFD\uFFFD.RAW");
  EXPECT_EQ(doc["files"][1]["status"], 0);
}

TEST(LevelToolJson, InfoGivesStartsCodesAndPellets) {
  TempDir dir;
  WriteBytes(dir / "maze.RAW", Maze());
  // Here the option follows the file and is joined with "=", where the other tests pass its value
  // as a separate argument.
  const auto r = RunLevelTool({"info", "maze.RAW", "--format=json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["command"], "info");
  const json& file = doc["files"][0];
  EXPECT_EQ(file["status"], 0);
  ASSERT_EQ(file["starts"].size(), 5u);
  const std::vector<std::string> ids = {"mok", "ghost_a", "ghost_b", "ghost_c", "ghost_d"};
  // What the text says of each start, "  mok      10,18", from the same level.
  const auto text = RunLevelTool({"info", "maze.RAW"}, dir.path()).out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const json& s = file["starts"][i];
    EXPECT_EQ(s["id"], ids[i]);
    // Cells are 12 units wide and counted from 1: bytes 108,204 give cell 10,18 and lie on a
    // corner, while 110,204 give the same cell but not a corner.
    const int bx = s["bytes"][0], by = s["bytes"][1];
    EXPECT_EQ(s["x"], bx / 12 + 1);
    EXPECT_EQ(s["y"], by / 12 + 1);
    EXPECT_EQ(s["on_corner"], bx % 12 == 0 && by % 12 == 0);
    // The newline in the search keeps a cell such as 10,1 from matching the beginning of 10,18.
    EXPECT_NE(text.find(s["x"].dump() + "," + s["y"].dump() + "\n"), std::string::npos) << ids[i];
  }
  // The counts over all codes must add up to 440, so a cell left out or counted twice shows here.
  int cells = 0;
  for (const json& c : file["codes"]) cells += c["cells"].get<int>();
  EXPECT_EQ(cells, 440);
  // Entry 11 must be code 11, so the list can be indexed by code. The cell count is taken from the
  // output itself, so this line checks only the other fields and that there are no more.
  EXPECT_EQ(file["codes"][11],
            (json{{"code", 11}, {"cells", file["codes"][11]["cells"]}, {"name", "dot"}}));
  EXPECT_EQ(file["counts"]["pellets"], 280);
  EXPECT_NE(text.find("pellets: 280\n"), std::string::npos);
}

TEST(LevelToolJson, AnotherFormatIsAUsageError) {
  TempDir dir;
  WriteBytes(dir / "maze.RAW", Maze());
  // The level itself is readable, so the status of 2 and the empty output come from the format
  // value alone.
  const auto r = RunLevelTool({"check", "maze.RAW", "--format", "xml"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--format is text or json, not 'xml'"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tavro

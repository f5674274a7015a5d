// The text form of a level: exact both ways for every level, mistakes refused with their
// place; diff; and git showing level changes as text through the real git.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"
#include "tool/common/input.h"
#include "tool/common/tool_error.h"
#include "tool/forms/text_form.h"

namespace tavro {
namespace {

using testing::GitWithTool;
using testing::Maze;
using testing::ProcessOptions;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

// The level lives in state shared by the level_tool calls: PutLevel fills it, LevelAsText reads
// it, LevelOfText writes it and LevelBytes hands it back. Between writing the text and reading it,
// the level is overwritten with 0x55 bytes, so a byte that LevelOfText failed to set would show up
// instead of passing with its old value.
std::string RoundTrip(const std::string& bytes) {
  level_tool::PutLevel(bytes);
  const std::string text = level_tool::LevelAsText();
  level_tool::PutLevel(std::string(450, '\x55'));
  level_tool::LevelOfText(text);
  return level_tool::LevelBytes();
}

// Every code in every column and row, and every start byte in every place.
TEST(LevelText, EveryLevelComesBackExactly) {
  for (int shift = 0; shift < 256; ++shift) {
    std::string bytes(450, '\0');
    // For a fixed i the shift runs through all 256 values, so each of the 450 bytes takes each
    // value once. The step of 7 makes neighbouring bytes differ, so swapped cells are noticed:
    // with shift 0, byte 440 is 3080 & 0xFF = 8 and byte 441 is 15.
    for (int i = 0; i < 450; ++i) bytes[i] = static_cast<char>((i * 7 + shift) & 0xFF);
    ASSERT_EQ(RoundTrip(bytes), bytes) << shift;
  }
  ASSERT_EQ(RoundTrip(Maze()), Maze());
}

TEST(LevelText, ShowsTheMazeAsItLooks) {
  level_tool::PutLevel(Maze());
  const std::string text = level_tool::LevelAsText();
  // A cell is two characters wide, which is why the header has room for only every second number
  // after 10.
  EXPECT_NE(text.find("#   1 2 3 4 5 6 7 8 9 10  12  14  16  18  20\n"
                      " 1 |┌─────────────────┬───────────────────┐ |\n"),
            std::string::npos)
      << text;
  // Empty cells, dots, wall ends joining a crossing, the power dot.
  EXPECT_NE(text.find("\n12 |  . . . . . . . . . ╶─┼─╴ . . . . . .   |\n"), std::string::npos);
  EXPECT_NE(text.find("\n20 |│ o . . . . . . ════════. . . . . . . │ |\n"), std::string::npos);
  // Start bytes count twelve to a cell, and cells count from 1: 108 / 12 + 1 = 10 and 204 / 12 + 1
  // = 18.
  EXPECT_NE(text.find("mok      10,18  bytes 108,204\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("ghost_d  10,10  bytes 108,108\n")) << text;
  // 0xC8 is 200, a code without a tile. Such a cell is written as its two hex digits, which keeps
  // the width of two characters and loses nothing.
  level_tool::PutLevel(std::string(440, '\xC8') + std::string(10, '\0'));
  EXPECT_NE(level_tool::LevelAsText().find(" 5 |C8C8C8"), std::string::npos);
}

TEST(LevelText, MistakesAreRefusedWithTheirLineAndColumn) {
  level_tool::PutLevel(Maze());
  const std::string good = level_tool::LevelAsText();
  // Changes the first occurrence of `from` in a fresh copy of the good text, so each case holds a
  // single mistake. `from` must occur in the text.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {replaced(" 1 |┌─", " 1 |┌ "), "3:5: '┌ ' is not a cell: code 5 is written '┌─'"},
      {replaced(" 1 |┌─", " 1 |xy"),
       "3:5: 'xy' is not a cell (the signs are listed in tavro-level(1))"},
      {replaced(" 1 |┌─", " 1 |0B"), "3:5: '0B' is code 11, which is written '. '"},
      {replaced(" 2 |", " 3 |"), "4:2: row 2 expected, its number first"},
      {replaced("┐ |\n", "┐|\n"), "3:45: a row is 20 cells of two characters between two '|'"},
      {replaced("mok      10,18  bytes 108,204", "mok 10,18 bytes 120,204"),
       "25:5: the bytes 120,204 lie on cell 11,18, not 10,18 (leave the bytes out to move the "
       "start)"},
      {replaced("mok      10,18  bytes 108,204", "mok 23,18"),
       "25:5: the start cell X,Y expected, columns and rows 1..22"},
      {replaced("mok      10,18  bytes 108,204", "mok 0,18"),
       "25:5: the start cell X,Y expected, columns and rows 1..22"},
      {replaced("mok      10,18  bytes 108,204", "mok 1,0"),
       "25:5: the start cell X,Y expected, columns and rows 1..22"},
      {replaced("mok      10,18  bytes 108,204", "mok 10,18 bytes 108,256"),
       "25:17: the start bytes X,Y expected, each 0..255"},
      {replaced("ghost_a", "ghost_x"),
       "26:1: the start of ghost_a expected: ghost_a X,Y [bytes X,Y]"},
      {good.substr(0, good.find("ghost_d")),
       "29:1: the text ends where the start of ghost_d "
       "was expected"},
      {good + "more\n", "30:1: nothing expected after the start of ghost_d"},
      {replaced(" 1 |┌─", " 1 |\xFF─"), "3:5: a byte that is no UTF-8 character"},
      // What the input holds reaches the message escaped, and whole.
      {replaced(" 1 |┌─", std::string(" 1 |\0─", 8)),
       "3:5: '\\x00─' is not a cell (the signs are listed in tavro-level(1))"},
      {replaced(" 1 |┌─", " 1 |\u202E─"),
       "3:5: '\\xe2\\x80\\xae─' is not a cell (the signs are listed in tavro-level(1))"},
      {replaced(" 1 |┌─", " 1 |\x1b─"),
       "3:5: '\\x1b─' is not a cell (the signs are listed in tavro-level(1))"},
      // The one-byte CSI of some terminals, and DEL.
      {replaced(" 1 |┌─", " 1 |\u009B─"),
       "3:5: '\\xc2\\x9b─' is not a cell (the signs are listed in tavro-level(1))"},
      {replaced(" 1 |┌─", " 1 |\x7f─"),
       "3:5: '\\x7f─' is not a cell (the signs are listed in tavro-level(1))"},
  };
  for (const Case& c : cases) {
    try {
      level_tool::LevelOfText(c.text);
      // Reached only if the faulty text was accepted without an exception.
      ADD_FAILURE() << "accepted: " << c.error;
    } catch (const level_tool::ToolError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  // Leaving the bytes out moves a start to the corner of the cell given.
  level_tool::LevelOfText(replaced("mok      10,18  bytes 108,204", "mok 2,3"));
  // Bytes 440 and 441 are mok's X and Y. Cell 2,3 has its corner at (2 - 1) * 12 = 12 and (3 - 1)
  // * 12 = 24, which are 0x0C and 0x18.
  EXPECT_EQ(level_tool::LevelBytes().substr(440, 2), std::string("\x0C\x18"));
  // Comments, blank lines and CR LF line ends are allowed.
  std::string crlf;
  for (const char ch : good)
    crlf += ch == '\n' ? std::string("\r\n\n# note\n") : std::string(1, ch);
  // Cleared first, so that the maze found afterwards can only have come from the text.
  level_tool::PutLevel(std::string(450, '\0'));
  level_tool::LevelOfText(crlf);
  EXPECT_EQ(level_tool::LevelBytes(), Maze());
  // So is a byte order mark at the start, and only there.
  level_tool::PutLevel(std::string(450, '\0'));
  level_tool::LevelOfText("\xEF\xBB\xBF" + good);
  EXPECT_EQ(level_tool::LevelBytes(), Maze());
  try {
    level_tool::LevelOfText(replaced(" 2 |", "\xEF\xBB\xBF 2 |"));
    ADD_FAILURE() << "a byte order mark inside the text was accepted";
  } catch (const level_tool::ToolError& e) {
    // Column 1 is the mark itself; a wrong row number, as in the case above, is reported at column
    // 2, after the leading space.
    EXPECT_EQ(std::string(e.what()), "4:1: row 2 expected, its number first");
  }
}

TEST(LevelText, FromTextNamesTheFileLineAndColumn) {
  TempDir dir;
  WriteBytes(dir / "L.txt", "# nothing else\n");
  const auto result = RunLevelTool({"from-text", "L.txt"}, dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "tavro-level: L.txt:2:1: the text ends where row 1 was expected\n");
  // A refused text leaves no level file behind.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.txt"});
  WriteBytes(dir / "L.RAW", Maze());
  ASSERT_EQ(RunLevelTool({"text", "L.RAW", "-o", "L.txt"}, dir.path()).status, 0);
  ASSERT_EQ(RunLevelTool({"from-text", "L.txt", "-o", "B.RAW"}, dir.path()).status, 0);
  EXPECT_EQ(ReadBytes(dir / "B.RAW"), Maze());
}

TEST(LevelDiff, ListsChangedCellsAndMovedStartsWithDiffsStatuses) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", Maze());
  const auto same = RunLevelTool({"diff", "A.RAW", "A.RAW"}, dir.path());
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out + same.err, "");
  struct Case {
    const char* what;
    // Cells are stored column by column, 22 rows to a column, so cell X,Y is byte (X - 1) * 22 +
    // (Y - 1): cell 7,4 is byte 135 and cell 3,2 is byte 45. The starts follow from byte 440.
    std::vector<std::pair<std::size_t, std::uint8_t>> changes;  // byte, new value
    std::string out;
  };
  // The first case gives cell 7,4 before cell 3,2 to show that the output has an order of its own,
  // with starts after cells. Byte 441 is mok's Y alone: 192 / 12 + 1 = 17.
  const Case cases[] = {
      {"two cells and a start moved sideways",
       {{(7 - 1) * 22 + (4 - 1), 200}, {(3 - 1) * 22 + (2 - 1), 2}, {440, 120}},
       "3,2: 11 (dot) -> 2 (solid wall, horizontal)\n"
       "7,4: 11 (dot) -> 200 (no tile, draws nothing)\n"
       "mok: 10,18 -> 11,18 (bytes 108,204 -> 120,204)\n"},
      // A start alone differs too, and one that moves only up or down.
      {"a start moved up alone", {{441, 192}}, "mok: 10,18 -> 10,17 (bytes 108,204 -> 108,192)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = Maze();
    for (const auto& [at, value] : c.changes) b[at] = static_cast<char>(value);
    WriteBytes(dir / "B.RAW", b);
    const auto differ = RunLevelTool({"diff", "A.RAW", "B.RAW"}, dir.path());
    // As with diff, 0 means the same, 1 different and 2 trouble, so a script can tell a difference
    // from a failure.
    EXPECT_EQ(differ.status, 1);
    EXPECT_EQ(differ.out, c.out);
    EXPECT_EQ(differ.err, "");
  }
  const auto missing = RunLevelTool({"diff", "A.RAW", "C.RAW"}, dir.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "tavro-level: C.RAW: file not found (error 2)\n");
  const auto one = RunLevelTool({"diff", "A.RAW"}, dir.path());
  EXPECT_EQ(one.status, 2);
  EXPECT_EQ(one.err,
            "tavro-level: diff: two files to compare, not 1\nTry 'tavro-level diff "
            "--help'.\n");
}

// The recipe of the README, with the real git.
TEST(LevelDiff, GitShowsALevelsChangedRowAsText) {
  TempDir dir;
  ProcessOptions options = GitWithTool(dir.path());
  auto git = [&](std::vector<std::string> args) {
    // The program goes in front, which makes args[1] the git subcommand named in a failure
    // message.
    args.insert(args.begin(), "/usr/bin/git");
    const auto result = RunProcess(args, options);
    EXPECT_EQ(result.status, 0) << args[1] << ": " << result.err;
    return result.out;
  };
  git({"init", "-q"});
  // Git needs a name and an address before it will commit.
  git({"config", "user.email", "designer@example.org"});
  git({"config", "user.name", "Designer"});
  // Git runs this command on each version of a file, with the file's name added at the end, and
  // compares what it prints.
  git({"config", "diff.tavro.textconv", "tavro-level text"});
  // Where git does not convert to text, the raw bytes are then treated as binary and not printed
  // as lines.
  git({"config", "diff.tavro.binary", "true"});
  // The name after diff= must match the middle part of the diff.tavro settings, or the conversion
  // is not used.
  WriteBytes(dir / ".gitattributes", "*.RAW diff=tavro\n");
  WriteBytes(dir / "LEVEL1.RAW", Maze());
  git({"add", "."});
  git({"commit", "-qm", "first"});
  std::string changed = Maze();
  // Byte 45 is cell 3,2, whose dot becomes code 2, a horizontal wall.
  changed[(3 - 1) * 22 + (2 - 1)] = 2;
  WriteBytes(dir / "LEVEL1.RAW", changed);
  git({"commit", "-qam", "second"});
  const std::string diff = git({"diff", "HEAD~1", "HEAD"});
  // The sign is git's and the space after it belongs to the row's own number. The old row directly
  // followed by the new one shows the change as one line of text.
  EXPECT_NE(diff.find("\n- 2 |│ o . . . . . . . │ . . . . . . . . o │ |\n"
                      "+ 2 |│ o ──. . . . . . │ . . . . . . . . o │ |\n"),
            std::string::npos)
      << diff;
  EXPECT_EQ(diff.find("Binary files"), std::string::npos);
  const std::string log = git({"log", "-p", "--format=%s"});
  // The first commit adds every row with a plus sign too, but only the second has the wall in row
  // 2.
  EXPECT_NE(log.find("+ 2 |│ o ──. "), std::string::npos) << log;
}

}  // namespace
}  // namespace tavro

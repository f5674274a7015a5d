// tavro-level's command line, run as the real program: help, usage errors, file errors, and
// each command's main path.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"
#include "tool/commands.h"

namespace tavro {
namespace {

using testing::Maze;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

// Runs the tool in temporary directories and compares its exit status, both output streams and the
// files left there with exact expectations. Status 0 means the work was done, 1 that check has
// findings, and 2 that the command line or a file was refused. RunLevelTool takes the arguments
// and the working directory, so relative names in a case resolve inside that directory. The
// command names come from the tool itself, so the help and manual page tests also cover a newly
// added command; the other tests spell out their commands and need extending by hand.
const std::vector<std::string_view> kCommands = level_tool::CommandNames();

std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename());
  // A directory iterator gives no fixed order, so the names are sorted to be comparable with a
  // written list. The order is by byte: '-' before '.', capitals before small letters, hence
  // LEVEL1-tiles.png, LEVEL1.RAW, LEVEL1.png.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LevelToolCli, HelpNamesEveryCommandAndEachCommandHasItsOwn) {
  TempDir dir;
  for (const char* flag : {"--help", "-h"}) {
    const auto result = RunLevelTool({flag}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("Usage: tavro-level COMMAND FILE... [OPTION]...\n"));
    // The line break and two spaces before the name, and the space after it, tie the match to a
    // whole entry of the command list. A name that is only mentioned in running text, or is the
    // start of a longer one, does not count.
    for (const std::string_view command : kCommands)
      EXPECT_NE(result.out.find("\n  " + std::string(command) + " "), std::string::npos) << command;
  }
  for (const std::string_view name : kCommands) {
    const std::string command(name);
    SCOPED_TRACE(command);
    // --help wins over everything else on the line, a missing file included.
    const auto result = RunLevelTool({command, "MISSING.RAW", "--help"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("Usage: tavro-level " + command + " ")) << result.out;
    EXPECT_NE(result.out.find("Example:"), std::string::npos);
  }
  // The help runs above share this directory, so one look at the end shows that none of them wrote
  // a file.
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(LevelToolCli, TheManualPageHasEveryCommand) {
  // The page is read from the source tree, not from an installed copy. If it cannot be read,
  // value() throws and the test fails.
  const std::string page = ReadBytes(std::string(TAVRO_SOURCE_DIR) + "/doc/tavro-level.1").value();
  for (const std::string_view command : kCommands) {
    const std::string name(command);
    // The line break right after the name means that the synopsis line holds the command in bold
    // and nothing more; arguments have to stand on a line of their own.
    EXPECT_NE(page.find("\n.B tavro-level " + name + "\n"), std::string::npos)
        << name << " is not in the synopsis";
    // The entry's quoted text must go on with a space after the name, so a heading that closes the
    // quote directly after the name is not found.
    EXPECT_NE(page.find("\n.BI \"" + name + " "), std::string::npos)
        << name << " has no entry under COMMANDS";
  }
}

TEST(LevelToolCli, Version) {
  TempDir dir;
  // The option works alone and after a command, where it also spares the user the file argument.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"check", "--version"}}) {
    const auto result = RunLevelTool(args, dir.path());
    EXPECT_EQ(result.status, 0);
    // TAVRO_VERSION is joined to its neighbours as adjacent literals, so the build must define it
    // as a quoted string.
    EXPECT_EQ(result.out, "tavro-level (Tavro) " TAVRO_VERSION "\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST(LevelToolCli, UsageErrorsExitTwoWithAReasonAndAHint) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Errors about the command's name point to the general help, also when the name was given to
  // help. Once the command is known, the hint names that command's own help instead.
  const std::string tool_hint = "Try 'tavro-level --help'.\n";
  // Suggestions depend on closeness: to-tm lacks one letter of to-tmx and gets a hint, while tmx
  // lacks three and gets none. to-jsmx is two single-letter edits from both to-tmx and to-json, so
  // both are offered. The option cases show that -o and --output are one option, reported by its
  // long name, and 0 and 17 lie just outside the range of --scale.
  const Case cases[] = {
      {{}, "tavro-level: no command given\n" + tool_hint},
      {{"frobnicate", "L.RAW"}, "tavro-level: unknown command 'frobnicate'\n" + tool_hint},
      {{"chek", "L.RAW"},
       "tavro-level: unknown command 'chek'; did you mean 'check'?\n" + tool_hint},
      {{"exprot", "L.RAW"},
       "tavro-level: unknown command 'exprot'; did you mean 'export'?\n" + tool_hint},
      {{"to-jsno", "L.RAW"},
       "tavro-level: unknown command 'to-jsno'; did you mean 'to-json'?\n" + tool_hint},
      {{"to-tm", "L.RAW"},
       "tavro-level: unknown command 'to-tm'; did you mean 'to-tmx'?\n" + tool_hint},
      {{"from", "L.RAW"}, "tavro-level: unknown command 'from'\n" + tool_hint},
      {{"hlep"}, "tavro-level: unknown command 'hlep'; did you mean 'help'?\n" + tool_hint},
      {{"x"}, "tavro-level: unknown command 'x'\n" + tool_hint},
      {{"tmx"}, "tavro-level: unknown command 'tmx'\n" + tool_hint},
      {{"to-jsmx"},
       "tavro-level: unknown command 'to-jsmx'; did you mean 'to-tmx' or 'to-json'?\n" + tool_hint},
      {{"help", "mrege"},
       "tavro-level: help: no command 'mrege'; did you mean 'merge'?\n" + tool_hint},
      {{"export"}, "tavro-level: export: no file given\nTry 'tavro-level export --help'.\n"},
      {{"git-hook", "L.RAW"},
       "tavro-level: git-hook takes no argument\nTry 'tavro-level git-hook --help'.\n"},
      {{"from-tmx", "A.tmx", "B.tmx"},
       "tavro-level: from-tmx: one file only, not 2\nTry 'tavro-level from-tmx --help'.\n"},
      {{"export", "--bogus", "L.RAW"},
       "tavro-level: export: unknown option '--bogus'\nTry 'tavro-level export --help'.\n"},
      {{"check", "--aspect", "L.RAW"},
       "tavro-level: check: unknown option '--aspect'\nTry 'tavro-level check --help'.\n"},
      {{"export", "L.RAW", "-o"},
       "tavro-level: export: option --output needs a value\nTry 'tavro-level export --help'.\n"},
      {{"export", "-o", "A.LEV", "--output=B.LEV", "L.RAW"},
       "tavro-level: export: option --output given twice\nTry 'tavro-level export --help'.\n"},
      {{"render", "L.RAW", "--aspect=yes"},
       "tavro-level: render: option --aspect takes no value\nTry 'tavro-level render --help'.\n"},
      {{"render", "L.RAW", "--scale", "0"},
       "tavro-level: render: --scale must be a whole number from 1 to 16, not '0'\nTry "
       "'tavro-level render --help'.\n"},
      {{"render", "L.RAW", "--scale=17"},
       "tavro-level: render: --scale must be a whole number from 1 to 16, not '17'\nTry "
       "'tavro-level render --help'.\n"},
      {{"render", "L.RAW", "--scale", "2x"},
       "tavro-level: render: --scale must be a whole number from 1 to 16, not '2x'\nTry "
       "'tavro-level render --help'.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A valid level is present in every case, so a refusal of L.RAW cannot stem from the file.
    // A.tmx and B.tmx do not exist, yet the error is about their number: arguments are judged
    // before files are opened.
    WriteBytes(dir / "L.RAW", Maze());
    const auto result = RunLevelTool(c.args, dir.path());
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.RAW"});
  }
}

TEST(LevelToolCli, CursorMustBeACellAndACode) {
  // The values step just past each limit of the 20 by 22 grid and of the codes, then vary the
  // number of fields and use letters. All get the same message, which quotes the value as given.
  for (const std::string cursor :
       {"21,1,2", "0,1,2", "1,23,2", "1,1,24", "1,1,-1", "1,1", "1,1,2,3", "a,b,c", ""}) {
    TempDir dir;
    WriteBytes(dir / "L.RAW", Maze());
    const auto result = RunLevelTool({"render", "L.RAW", "--cursor", cursor}, dir.path());
    EXPECT_EQ(result.status, 2) << cursor;
    EXPECT_EQ(
        result.err,
        "tavro-level: render: --cursor is X,Y,CODE with X 1..20, Y 1..22 and CODE 0..23, not '" +
            cursor + "'\nTry 'tavro-level render --help'.\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.RAW"});
  }
}

// A level input is 450 bytes, no more and no fewer; a file error names the file and the
// editor's error number.
TEST(LevelToolCli, LevelFileErrorsNameTheFileAndTheEditorsErrorNumber) {
  struct Case {
    std::string what;
    std::optional<std::string> bytes;  // none: no such file
    std::string err;
  };
  // A level is 20 * 22 = 440 cell bytes and 10 start bytes. 449 and 451 lie on either side of that
  // sum, and their filler is the dot's code 11, valid in a cell, so that only the length can be at
  // fault.
  const Case cases[] = {
      {"missing", std::nullopt, "tavro-level: L.RAW: file not found (error 2)\n"},
      {"empty", "", "tavro-level: L.RAW: 0 bytes, not a level file (a level file is 450 bytes)\n"},
      {"start bytes cut short", std::string(449, '\x0B'),
       "tavro-level: L.RAW: 449 bytes, not a level file (a level file is 450 bytes)\n"},
      {"one byte too many", std::string(451, '\x0B'),
       "tavro-level: L.RAW: 451 bytes, not a level file (a level file is 450 bytes); only the "
       "editor itself loads a longer file, reading its first 450 bytes\n"},
  };
  for (const Case& c : cases) {
    // The expected text has no command name in it, so these commands must all report a bad level
    // in the same words.
    for (const std::string command :
         {"export", "render", "check", "info", "to-tmx", "to-json", "text"}) {
      SCOPED_TRACE(c.what + ", " + command);
      TempDir dir;
      if (c.bytes) WriteBytes(dir / "L.RAW", *c.bytes);
      const auto result = RunLevelTool({command, "L.RAW"}, dir.path());
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(dir.Entries().size(), c.bytes ? 1u : 0u);  // nothing written
    }
  }
}

// The editor's load asks for write access, so that it cannot open a read-only level; the tool
// only reads, and takes levels from read-only checkouts and directories.
TEST(LevelToolCli, ReadsLevelsThatCannotBeWritten) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  // This replaces the whole mode, leaving 0400. The directory stays writable, as the commands
  // below put their default outputs beside the level.
  std::filesystem::permissions(dir / "L.RAW", std::filesystem::perms::owner_read);
  // The outputs pile up in one directory. to-tmx and to-json both name their tile picture
  // L-tiles.png, so the later command must also succeed when that file is already there.
  for (const std::string command : {"export", "render", "check", "info", "to-tmx", "to-json"}) {
    const auto result = RunLevelTool({command, "L.RAW"}, dir.path());
    // The maze's one finding is its pellet count.
    EXPECT_EQ(result.status, command == "check" ? 1 : 0) << command << ": " << result.err;
  }
  EXPECT_EQ(ReadBytes(dir / "L.RAW"), Maze());
  // Equal bytes alone would not show a changed mode, or a file replaced by a writable copy.
  EXPECT_EQ(testing::ModeOf(dir / "L.RAW"), 0400u);
}

TEST(LevelToolCli, ALevelThatIsNoFileIsRefused) {
  TempDir dir;
  // The name exists, so the answer is error 5 and not the error 2 of a missing file.
  std::filesystem::create_directory(dir / "L.RAW");
  const auto result = RunLevelTool({"check", "L.RAW"}, dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "tavro-level: L.RAW: access denied (error 5)\n");
  EXPECT_EQ(result.out, "");
}

TEST(LevelToolCli, OutputErrorsNameTheOutputAndLeaveNothingBehind) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  std::filesystem::create_directory(dir / "sub");
  WriteBytes(dir / "sub/old.LEV", "old");
  // The folder itself stays writable, so the refusal below rests on the mode of the old file
  // alone.
  std::filesystem::permissions(dir / "sub/old.LEV", std::filesystem::perms::owner_read);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Error 3 is for a missing folder, error 5 for a file that may not be written. The last case
  // spells the input as ./L.RAW, so comparing the two names as text would not be enough to protect
  // it.
  const Case cases[] = {
      {{"export", "L.RAW", "-o", "nowhere/L.LEV"},
       "tavro-level: nowhere/L.LEV: path not found (error 3)\n"},
      {{"export", "L.RAW", "-o", "sub/old.LEV"},
       "tavro-level: sub/old.LEV: access denied (error 5)\n"},
      {{"render", "L.RAW", "-o", "nowhere/L.png"},
       "tavro-level: nowhere/L.png: path not found (error 3)\n"},
      {{"to-tmx", "L.RAW", "-o", "nowhere/L.tmx"},
       "tavro-level: nowhere/L.tmx: path not found (error 3)\n"},
      {{"export", "L.RAW", "-o", "L.RAW"},
       "tavro-level: L.RAW: is the input file; give another name with -o\n"},
      {{"render", "L.RAW", "-o", "./L.RAW"},
       "tavro-level: ./L.RAW: is the input file; give another name with -o\n"},
  };
  for (const Case& c : cases) {
    const auto result = RunLevelTool(c.args, dir.path());
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"L.RAW", "sub"}));
    // The listing of the parent shows sub only by name; a partial or temporary output beside
    // old.LEV would show up here. The cases share one directory, so leftovers of one would also
    // fail the next.
    EXPECT_EQ(EntriesOf(dir / "sub"), std::vector<std::string>{"old.LEV"});
  }
  EXPECT_EQ(ReadBytes(dir / "L.RAW"), Maze());
  EXPECT_EQ(ReadBytes(dir / "sub/old.LEV"), "old");
}

TEST(LevelToolCli, DefaultOutputsLieBesideTheInput) {
  struct Case {
    std::vector<std::string> args;
    // Has to be in the byte order that EntriesOf sorts by.
    std::vector<std::string> in_sub;  // what the directory "sub" holds afterwards
  };
  // The input's extension is replaced whatever its case, and the rest of the name keeps its own.
  // The tile picture is named after the output, not the input: maps.v2 loses its extension and
  // gives maps-tiles.png.
  const Case cases[] = {
      {{"export", "sub/LEVEL1.RAW"}, {"LEVEL1.LEV", "LEVEL1.RAW"}},
      {{"export", "sub/level1.raw"}, {"level1.LEV", "level1.raw"}},
      {{"render", "sub/LEVEL1.RAW"}, {"LEVEL1.RAW", "LEVEL1.png"}},
      {{"to-tmx", "sub/LEVEL1.RAW"}, {"LEVEL1-tiles.png", "LEVEL1.RAW", "LEVEL1.tmx"}},
      {{"to-json", "sub/LEVEL1.RAW"}, {"LEVEL1-tiles.png", "LEVEL1.RAW", "LEVEL1.json"}},
      {{"to-tmx", "sub/LEVEL1.RAW", "-o", "sub/maps.v2"},
       {"LEVEL1.RAW", "maps-tiles.png", "maps.v2"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    // The second argument of each case must be the input's path, since the level is written there.
    WriteBytes(dir / c.args[1], Maze());
    const auto result = RunLevelTool(c.args, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(EntriesOf(dir / "sub"), c.in_sub) << c.args[0];
  }
}

TEST(LevelToolCli, DoubleDashEndsTheOptions) {
  TempDir dir;
  WriteBytes(dir / "-L.RAW", Maze());
  // Without the double dash, -L.RAW would be taken for options. The -o before it still counts.
  const auto result = RunLevelTool({"export", "-o", "OUT.LEV", "--", "-L.RAW"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"-L.RAW", "OUT.LEV"}));
}

TEST(LevelToolCli, InfoDescribesStartsCodesAndPellets) {
  TempDir dir;
  std::string raw = Maze();
  // Start bytes are pairs of x and y, 12 to a cell, the Mok's first. 250 / 12 is 20 with 10 left
  // over, so the column is 21, one past the grid; the y byte 156 is 13 * 12, exactly row 14.
  raw[440 + 2] = static_cast<char>(250);  // ghost a: right of the grid, off the cell's corner
  WriteBytes(dir / "L.RAW", raw);
  const auto result = RunLevelTool({"info", "L.RAW"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The cell counts add up to the 440 cells of the grid, and the pellets are 276 dots plus 4 power
  // dots. info only describes: neither the stray ghost nor the pellet count changes its status 0.
  EXPECT_EQ(result.out,
            "starts (column,row):\n"
            "  mok      10,18\n"
            "  ghost_a  21,14  start bytes 250,156, not multiples of 12  outside the grid\n"
            "  ghost_b  10,14\n"
            "  ghost_c  11,14\n"
            "  ghost_d  10,10\n"
            "cells by code (code, cells, tile):\n"
            "     0    10  empty\n"
            "     1    42  solid wall, vertical\n"
            "     2    47  solid wall, horizontal\n"
            "     3     2  solid corner, top and right\n"
            "     4     2  solid corner, top and left\n"
            "     5     2  solid corner, right and bottom\n"
            "     6     2  solid corner, left and bottom\n"
            "     7     1  solid T, top, right and bottom\n"
            "     8     1  solid T, top, left and bottom\n"
            "     9     2  solid T, left, right and bottom\n"
            "    10     1  solid T, left, right and top\n"
            "    11   276  dot\n"
            "    12     6  wall end, top\n"
            "    13     4  wall end, left\n"
            "    14     4  wall end, right\n"
            "    15     5  wall end, bottom\n"
            "    16     4  power dot\n"
            "    17     6  double wall, vertical\n"
            "    18    14  double wall, horizontal\n"
            "    19     2  double corner, top and right\n"
            "    20     2  double corner, top and left\n"
            "    21     2  double corner, right and bottom\n"
            "    22     2  double corner, left and bottom\n"
            "    23     1  solid crossing\n"
            "pellets: 280\n");
}

TEST(LevelToolCli, InfoNamesCodesWithoutATile) {
  TempDir dir;
  std::string raw(450, '\0');
  // Codes above 127 must be read as unsigned bytes; as a signed char, 200 would come out as -56.
  raw[0] = static_cast<char>(200);
  raw[1] = static_cast<char>(255);
  raw[2] = static_cast<char>(255);
  WriteBytes(dir / "L.RAW", raw);
  const auto result = RunLevelTool({"info", "L.RAW"}, dir.path());
  EXPECT_EQ(result.status, 0);
  // Three of the 440 cells are changed, which leaves 437 empty, and the two 255s share a line. The
  // line for 200 follows that for 0 directly, so codes that no cell uses are left out.
  EXPECT_NE(result.out.find("     0   437  empty\n   200     1  no tile, draws nothing\n"
                            "   255     2  no tile, draws nothing\npellets: 0\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace tavro

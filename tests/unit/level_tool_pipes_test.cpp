// tavro-level on many files at once, in real shell pipelines, and with the command-line habits
// of other Unix tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"

namespace tavro {
namespace {

using testing::LevelFixture;
using testing::Maze;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

// Runs the built tool as a separate process on level files in scratch folders, and compares its
// exit status, its two output streams and the files it leaves with what is expected. Plain
// argument lists go through RunLevelTool; pipelines, redirections and terminals need a shell,
// which finds the tool's path in its environment as T. Across the tests, status 0 is success, 1
// means that check found something or diff saw a difference, and 2 means that an input, an output
// or the command line was refused or failed. Every test builds its own TempDir, so none depends on
// files from another.
const std::string kTool = TAVRO_LEVEL_BINARY;

// A shell command line in `dir`, with $T the tool.
ProcessResult Shell(const std::string& command, const std::string& dir) {
  ProcessOptions options;
  options.cwd = dir;
  // Passed in the environment and not pasted into the command, so a shell that the command itself
  // starts, as script(1) does in the terminal test, can expand $T too.
  options.env["T"] = kTool;
  options.env["DISPLAY"] = std::nullopt;
  // A pipeline's status is that of its last command: for "$T export L.RAW -o - | cat" it is cat's,
  // not the tool's. Cases of that shape therefore have to check standard error or the bytes
  // written as well.
  return RunProcess({"/bin/sh", "-c", command}, options);
}

// The status for several files is the highest any one of them earns: B.RAW (1), MISSING.RAW (2)
// and A.RAW (0) together give 2. A file that cannot be read does not stop the ones after it from
// being checked.
TEST(LevelToolMany, CheckReportsEveryFileAndEndsWithTheWorstStatus) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", LevelFixture("check/clean.level"));
  WriteBytes(dir / "B.RAW", LevelFixture("check/sealed_dot.level"));
  WriteBytes(dir / "C.RAW", LevelFixture("check/pellets_255.level"));
  WriteBytes(dir / "SHORT.RAW", std::string(12, '\0'));
  struct Case {
    std::vector<std::string> files;
    int status;
  };
  const Case cases[] = {
      {{"A.RAW", "C.RAW"}, 0},
      {{"A.RAW", "B.RAW", "C.RAW"}, 1},
      {{"SHORT.RAW", "A.RAW"}, 2},
      {{"B.RAW", "MISSING.RAW", "A.RAW"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const auto result = RunLevelTool(args, dir.path());
    EXPECT_EQ(result.status, c.status) << c.files[0];
    // Every file that could be read ends with its pellet count, in the order given.
    std::size_t at = 0;
    for (const std::string& file : c.files) {
      if (file == "SHORT.RAW" || file == "MISSING.RAW") continue;
      // Searching from the previous file's match makes the order count: a file reported too early
      // is not found. The space after the colon picks out the summary line, since a finding such
      // as "B.RAW:3,3: dot" has a position right after the name's colon.
      const std::size_t found = result.out.find(file + ": ", at);
      ASSERT_NE(found, std::string::npos) << result.out;
      at = found;
    }
  }
  const auto result =
      RunLevelTool({"check", "B.RAW", "MISSING.RAW", "SHORT.RAW", "A.RAW"}, dir.path());
  // Findings and pellet counts go to standard output, unreadable files to standard error, each
  // stream in argument order. A.RAW, named last, is still reported after two failures.
  EXPECT_EQ(result.out,
            "B.RAW:3,3: dot cannot be reached from the Mok's start\nB.RAW: 244 pellets\n"
            "A.RAW: 252 pellets\n");
  EXPECT_EQ(result.err,
            "tavro-level: MISSING.RAW: file not found (error 2)\n"
            "tavro-level: SHORT.RAW: 12 bytes, not a level file (a level file is 450 bytes)\n");
}

// Without -o an output lands beside its input; with a folder it lands there, under the input's
// name with a new extension. An existing folder is taken as one with or without the closing slash,
// as "out/" and "-oout" show.
TEST(LevelToolMany, EachOutputIsNamedAfterItsInput) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", Maze());
  WriteBytes(dir / "B.RAW", LevelFixture("check/clean.level"));
  std::filesystem::create_directory(dir / "out");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> in_dir, in_out;
  };
  // in_dir lists the names at the top of the run folder and in_out those inside out/, both sorted.
  // The maps made by to-json each bring a tile picture of their own, so two inputs give four
  // files.
  const Case cases[] = {
      {{"export", "A.RAW", "B.RAW"}, {"A.LEV", "A.RAW", "B.LEV", "B.RAW", "out"}, {}},
      {{"render", "A.RAW", "B.RAW", "-o", "out/"}, {"A.RAW", "B.RAW", "out"}, {"A.png", "B.png"}},
      {{"to-json", "-oout", "A.RAW", "B.RAW"},
       {"A.RAW", "B.RAW", "out"},
       {"A-tiles.png", "A.json", "B-tiles.png", "B.json"}},
  };
  for (const Case& c : cases) {
    // A new folder for every case, because the listings are compared whole and an output left by
    // an earlier command would break the next comparison.
    TempDir run;
    std::filesystem::create_directory(run / "out");
    WriteBytes(run / "A.RAW", *ReadBytes(dir / "A.RAW"));
    WriteBytes(run / "B.RAW", *ReadBytes(dir / "B.RAW"));
    const auto result = RunLevelTool(c.args, run.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(run.Entries(), c.in_dir) << c.args[0];
    TempDir none;
    std::vector<std::string> in_out;
    for (const auto& e : std::filesystem::directory_iterator(run / "out"))
      in_out.push_back(e.path().filename());
    // directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(in_out.begin(), in_out.end());
    EXPECT_EQ(in_out, c.in_out) << c.args[0];
  }
  // The same level exported alone and among others gives the same bytes.
  TempDir alone;
  WriteBytes(alone / "A.RAW", *ReadBytes(dir / "A.RAW"));
  ASSERT_EQ(RunLevelTool({"export", "A.RAW"}, alone.path()).status, 0);
  ASSERT_EQ(RunLevelTool({"export", "A.RAW", "B.RAW"}, dir.path()).status, 0);
  // Guards against state carried from one level to the next within a single run.
  EXPECT_EQ(ReadBytes(dir / "A.LEV"), ReadBytes(alone / "A.LEV"));
}

TEST(LevelToolMany, OneOutputFileTakesOneInput) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", Maze());
  WriteBytes(dir / "B.RAW", Maze());
  // X.LEV is neither an existing folder nor ends in a slash, so it can only be one file, and two
  // levels would overwrite each other there. The refusal comes before any writing, which the
  // folder's listing confirms.
  const auto result = RunLevelTool({"export", "A.RAW", "B.RAW", "-o", "X.LEV"}, dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "tavro-level: export: -o names one file; with several files, give a directory (end "
            "it with '/')\nTry 'tavro-level export --help'.\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"A.RAW", "B.RAW"}));
}

TEST(LevelToolMany, InfoHeadsEachFileWhenThereAreSeveral) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", Maze());
  WriteBytes(dir / "B.RAW", LevelFixture("check/clean.level"));
  const auto one = RunLevelTool({"info", "A.RAW"}, dir.path());
  const auto two = RunLevelTool({"info", "B.RAW"}, dir.path());
  const auto both = RunLevelTool({"info", "A.RAW", "B.RAW"}, dir.path());
  EXPECT_EQ(both.status, 0);
  // The expected text is assembled from the two single runs, so a lone file must print no heading,
  // and the only additions are the headings and one blank line between the files.
  EXPECT_EQ(both.out, "==> A.RAW <==\n" + one.out + "\n==> B.RAW <==\n" + two.out);
}

// Standard input and output through real pipes give what files give.
TEST(LevelToolPipes, DashIsStandardInputAndOutput) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  // These three runs make the reference files by the ordinary route. The picture is made at scale
  // 2 because the piped render asks for the same scale.
  ASSERT_EQ(RunLevelTool({"export", "L.RAW"}, dir.path()).status, 0);
  ASSERT_EQ(RunLevelTool({"render", "L.RAW", "--scale", "2"}, dir.path()).status, 0);
  ASSERT_EQ(RunLevelTool({"text", "L.RAW", "-o", "L.txt"}, dir.path()).status, 0);
  struct Case {
    std::string pipeline;
    std::string output, expected;  // files
  };
  // With '-' as input and no -o, export and render write to standard output. The "| cat >" at the
  // end makes that output a real pipe, where a bare redirection would hand the tool an ordinary
  // file. The text and JSON cases are round trips that must return to the bytes of L.RAW.
  const Case cases[] = {
      {"cat L.RAW | $T export - | cat > p.LEV", "p.LEV", "L.LEV"},
      {"$T export L.RAW -o - | cat > q.LEV", "q.LEV", "L.LEV"},
      {"cat L.RAW | $T render - --scale=2 | cat > p.png", "p.png", "L.png"},
      {"cat L.RAW | $T text - | $T from-text - -o - | cat > back.RAW", "back.RAW", "L.RAW"},
      {"cat L.txt | $T from-text - -o - | cat > back2.RAW", "back2.RAW", "L.RAW"},
      {"$T to-json L.RAW -o L.json && cat L.json | $T from-json - -o- | cat > j.RAW", "j.RAW",
       "L.RAW"},
  };
  for (const Case& c : cases) {
    const auto result = Shell(c.pipeline, dir.path());
    EXPECT_EQ(result.status, 0) << c.pipeline << ": " << result.err;
    EXPECT_EQ(result.err, "") << c.pipeline;
    EXPECT_EQ(ReadBytes(dir / c.output), ReadBytes(dir / c.expected)) << c.pipeline;
  }
  // The maze has 280 pellets and a byte wraps at 256, so the game would count 280 - 256 = 24. That
  // is a finding, hence status 1; the tool is last in this pipeline, so the status is its own.
  const auto check = Shell("cat L.RAW | $T check -", dir.path());
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            "standard input: 280 pellets, more than the 255 that the .LEV header's byte can hold; "
            "the game would count 24\nstandard input: 280 pellets\n");
  // The first read would use up the stream and leave nothing for the second '-', so the repeat is
  // refused as a usage error.
  const auto twice = Shell("$T check - - < L.RAW", dir.path());
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err,
            "tavro-level: check: standard input ('-') can be read only once\n"
            "Try 'tavro-level check --help'.\n");
}

TEST(LevelToolPipes, StandardInputMustBeALevelToo) {
  TempDir dir;
  // Empty, one byte short of 450, and far too long. The last is still below the reading bound of
  // 4194304 bytes, so its exact size can be reported.
  for (const auto& [bytes, shown] : std::vector<std::pair<std::size_t, std::string>>{
           {0, "0"}, {449, "449"}, {100000, "100000"}}) {
    WriteBytes(dir / "in", std::string(bytes, '\x0B'));
    const auto result = Shell("cat in | $T check -", dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("tavro-level: standard input: " + shown +
                                       " bytes, not a level file (a level file is 450 bytes)"))
        << result.err;
  }
  // Past the bound of a map the tool stops reading, however much is still to come.
  struct Endless {
    std::string command, err;
  };
  // /dev/zero never ends, so a tool that read its input to the end before judging it would never
  // return. Each command has a bound, and its message says what kind of input was expected.
  for (const Endless& e : {
           Endless{"$T check - < /dev/zero",
                   "standard input: larger than 4194304 bytes, not a level file (a level file is "
                   "450 bytes)"},
           Endless{"cat /dev/zero | $T from-json - -o L.RAW",
                   "standard input: larger than 4194304 bytes, not a level map"},
           Endless{"$T from-text - -o L.RAW < /dev/zero",
                   "standard input: larger than 4194304 bytes, not a level's text"},
       }) {
    const auto result = Shell(e.command, dir.path());
    EXPECT_EQ(result.status, 2) << e.command;
    EXPECT_EQ(result.err, "tavro-level: " + e.err + "\n") << e.command;
  }
  // The -o L.RAW of the two converting commands must not appear when their input is refused; only
  // the file "in" from the loop above remains.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in"});
}

// <(...), /dev/stdin, /dev/fd/N and a FIFO are streams like '-', as many as a command takes.
TEST(LevelToolPipes, PipesNamedByPathAreReadAsStreams) {
  TempDir dir;
  const std::string clean = LevelFixture("check/clean.level");
  std::string changed = clean;
  // The first byte is the cell that diff calls 1,1, as positions count from one. The clean level
  // has 5 there, so this single change gives exactly one line of difference.
  changed[0] = 0;
  WriteBytes(dir / "L.RAW", clean);
  WriteBytes(dir / "NEW.RAW", changed);
  ASSERT_EQ(RunLevelTool({"to-json", "L.RAW"}, dir.path()).status, 0);
  struct Case {
    std::string command;
    int status;
    std::string out;  // or, for status 2, the message
  };
  const std::string change = "1,1: 5 (solid corner, right and bottom) -> 0 (empty)\n";
  // A writer opening a FIFO waits for a reader, so the cat into p runs in the background. The sed
  // strips the name because the shell chooses the path that <(...) stands for. In the merge only
  // NEW.RAW differs from the other two, so its change must survive into M.RAW.
  const Case cases[] = {
      {"$T diff <(cat L.RAW) NEW.RAW", 1, change},
      {"$T diff <(cat L.RAW) <(cat NEW.RAW)", 1, change},
      {"$T diff /dev/stdin NEW.RAW < L.RAW", 1, change},
      {"cat L.RAW | $T diff /dev/fd/0 NEW.RAW", 1, change},
      {"$T diff /dev/fd/3 NEW.RAW 3< L.RAW", 1, change},
      {"mkfifo p && { cat L.RAW > p & } && $T diff p NEW.RAW", 1, change},
      {"$T check <(cat L.RAW) | sed 's/^[^:]*: //'", 0, "252 pellets\n"},
      {"$T from-json <(cat L.json) -o J.RAW && cmp J.RAW L.RAW", 0, ""},
      {"$T merge <(cat L.RAW) NEW.RAW <(cat L.RAW) -o M.RAW && cmp M.RAW NEW.RAW", 0, ""},
      // Bounded as standard input is, and named as given.
      {"$T check /dev/stdin < /dev/zero", 2,
       "/dev/stdin: larger than 4194304 bytes, not a level file (a level file is 450 bytes)"},
      {"head -c 449 L.RAW | $T diff /dev/stdin L.RAW", 2,
       "/dev/stdin: 449 bytes, not a level file (a level file is 450 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // mkfifo fails on a name that exists; removing a p that is not there is no error.
    std::filesystem::remove(dir / "p");
    ProcessOptions options;
    options.cwd = dir.path();
    options.env["T"] = kTool;
    options.env["DISPLAY"] = std::nullopt;
    // bash and not Shell's /bin/sh, since plain sh does not promise <(...).
    const auto result = RunProcess({"/bin/bash", "-c", c.command}, options);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.status == 2) {
      EXPECT_EQ(result.err, "tavro-level: " + c.out + "\n");
    } else {
      EXPECT_EQ(result.out, c.out);
      EXPECT_EQ(result.err, "");
    }
  }
}

TEST(LevelToolPipes, OutputsThatHaveNoPlaceAreUsageErrors) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  struct Case {
    std::string command, err;
  };
  // Each command is refused for its arguments alone: an output with no folder or name to go by, a
  // missing or out-of-range option, or the wrong number of files. L.RAW itself is a readable level
  // throughout.
  const Case cases[] = {
      {"$T to-tmx - -o - < L.RAW",
       "to-tmx: a map on standard output has no place for its tile set's picture; give -o FILE "
       "or --tileset FILE.tsx"},
      {"$T export - -o out/ < L.RAW",
       "export: standard input has no name to name the output after; give -o FILE"},
      {"$T to-json L.RAW --world -", "to-json: --tileset and --world each name a file"},
      {"$T sheet L.RAW", "sheet: give the picture to write with -o FILE.png"},
      {"$T sheet L.RAW -o s.png --columns 0",
       "sheet: --columns must be a whole number from 1 to 64, not '0'"},
      {"$T diff L.RAW", "diff: two files to compare, not 1"},
      {"$T text L.RAW L.RAW", "text: one file only, not 2"},
  };
  for (const Case& c : cases) {
    const auto result = Shell(c.command, dir.path());
    EXPECT_EQ(result.status, 2) << c.command;
    // The match stops inside the "Try" line, which shows that this is a usage error without fixing
    // which help the line points to.
    EXPECT_TRUE(result.err.starts_with("tavro-level: " + c.err + "\nTry 'tavro-level "))
        << c.command << "\n"
        << result.err;
    EXPECT_EQ(result.out, "") << c.command;
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.RAW"});
}

// As compressors do, binary output is not written to a terminal; text is.
TEST(LevelToolPipes, BinaryOutputIsRefusedOnATerminal) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  // Input for the from-text case below.
  ASSERT_EQ(RunLevelTool({"text", "L.RAW", "-o", "L.txt"}, dir.path()).status, 0);
  struct Case {
    std::string command;
    bool refused;
  };
  const Case cases[] = {
      {"$T render L.RAW -o -", true}, {"$T from-text L.txt -o -", true},
      {"$T render - < L.RAW", true},  {"$T export L.RAW -o -", false},
      {"$T text L.RAW", false},
  };
  for (const Case& c : cases) {
    // script(1) gives the command a terminal as its standard output, and keeps its status.
    const auto result =
        Shell("script -qec '" + c.command + "; echo status=$?' /dev/null", dir.path());
    SCOPED_TRACE(c.command + "\n" + result.out);
    // Standard error is the same terminal here, so the refusal arrives in result.out.
    EXPECT_EQ(result.out.find("not written to a terminal; redirect standard output or give -o "
                              "FILE") != std::string::npos,
              c.refused);
    EXPECT_NE(result.out.find(c.refused ? "status=2" : "status=0"), std::string::npos);
  }
}

TEST(LevelToolCli2, VersionHelpCommandAndGetoptHabits) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  // The version is printed even after a command that lacks its file, and "--vers" is accepted as
  // an unambiguous beginning of "--version".
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-V"}, {"--version"}, {"check", "-V"}, {"check", "--vers"}}) {
    const auto result = RunLevelTool(args, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "tavro-level (Tavro) " TAVRO_VERSION "\n") << args.back();
  }
  for (const std::string command : {"export", "render", "diff", "text", "from-text", "sheet"}) {
    const auto help = RunLevelTool({"help", command}, dir.path());
    const auto own = RunLevelTool({command, "--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    // "help COMMAND" and "COMMAND --help" must print the same text, so the two cannot drift apart.
    EXPECT_EQ(help.out, own.out);
    EXPECT_TRUE(help.out.starts_with("Usage: tavro-level " + command + " ")) << help.out;
  }
  const auto bad = RunLevelTool({"help", "frobnicate"}, dir.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "tavro-level: help: no command 'frobnicate'\nTry 'tavro-level --help'.\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "L.RAW", "-oA.LEV"},
        {"export", "--output=A.LEV", "L.RAW"},
        {"export", "--out", "A.LEV", "L.RAW"},
        {"export", "-o", "A.LEV", "L.RAW"}}) {
    // All four spellings write A.LEV, so each gets a new folder; otherwise the file from one would
    // hide the failure of the next.
    TempDir run;
    WriteBytes(run / "L.RAW", Maze());
    const auto result = RunLevelTool(args, run.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(run.Entries(), (std::vector<std::string>{"A.LEV", "L.RAW"})) << args[2];
  }
}

// A device, a pipe or a descriptor named as an output is written where it is: it cannot be
// replaced by a rename, and nothing is left beside it.
TEST(LevelToolMany, AnOutputThatIsNoOrdinaryFileIsWrittenWhereItIs) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", LevelFixture("check/clean.level"));
  // want.LEV and want.png are written as ordinary files and serve as the bytes that the pipes and
  // descriptors must deliver.
  ASSERT_EQ(RunLevelTool({"export", "A.RAW", "-o", "want.LEV"}, dir.path()).status, 0);
  ASSERT_EQ(RunLevelTool({"render", "A.RAW", "-o", "want.png"}, dir.path()).status, 0);
  struct Case {
    std::string command;
    const char* got;                // the file that must then hold `want`, or nothing
    std::vector<std::string> want;  // files, one after the other
  };
  // The final wait lets the background cat finish, or got could be read half full. In the
  // appending case got must hold the picture and then the level; truncating or replacing the file
  // would lose the picture.
  const Case cases[] = {
      {"$T export A.RAW -o /dev/null", nullptr, {}},
      {"mkfifo pipe && { cat pipe > got & } && $T export A.RAW -o pipe && wait",
       "got",
       {"want.LEV"}},
      {"$T export A.RAW -o /dev/stdout > got", "got", {"want.LEV"}},
      {"$T render A.RAW -o /dev/stdout | cat > got", "got", {"want.png"}},
      {"$T render A.RAW -o /dev/fd/3 3> got", "got", {"want.png"}},
      // The shell's >> still appends.
      {"cat want.png > got && $T export A.RAW -o /dev/stdout >> got",
       "got",
       {"want.png", "want.LEV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::filesystem::remove(dir / "pipe");
    std::filesystem::remove(dir / "got");
    const auto result = Shell(c.command, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::string want;
    for (const std::string& file : c.want) want += ReadBytes(dir / file).value_or("");
    if (c.got != nullptr) {
      EXPECT_EQ(ReadBytes(dir / c.got), want);
    }
    // The whole folder is compared, so a temporary file left beside an output would show. Beyond
    // the three standing files only got, and the pipe where one was made, may be there.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {"A.RAW", "want.LEV", "want.png"};
    if (c.got != nullptr) expected.push_back("got");
    if (c.command.starts_with("mkfifo")) expected.push_back("pipe");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
  }
  // A device that takes no bytes fails as a full disk does.
  const auto full = Shell("$T export A.RAW -o /dev/full", dir.path());
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "tavro-level: /dev/full: disk full (error 101)\n");
}

}  // namespace
}  // namespace tavro

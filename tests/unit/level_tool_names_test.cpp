// File names made to take over a terminal, run through every command of tavro-level that
// names a file: in its text output and its messages each reaches the terminal escaped, never
// raw, whether the command succeeds or fails on it.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "files/recovery_copy.h"
#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"

namespace tavro {
namespace {

using testing::LevelFixture;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

struct Hostile {
  const char* what;
  std::string raw;    // in the name
  std::string shown;  // as a terminal may be given it
};

// Each is put in the middle of a name, so that the bytes around it show where it stands.
const Hostile kHostile[] = {
    {"escape", "\x1b[31m", "\\x1b[31m"},
    {"a title sequence", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
    {"the one-byte CSI", "\u009b2J", "\\xc2\\x9b2J"},
    {"DEL", "\x7f", "\\x7f"},
    {"a right-to-left override", "\xe2\x80\xae", "\\xe2\\x80\\xae"},
    {"a first-strong isolate", "\xe2\x81\xa8", "\\xe2\\x81\\xa8"},
    {"bytes that are no UTF-8", "\xff\xfe", "\\xff\\xfe"},
    {"a newline", "\nL.RAW: 0 pellets\n", "\\x0aL.RAW: 0 pellets\\x0a"},
};

// The pid of a process that has ended: a copy of an editor that is gone.
std::int64_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

struct Call {
  std::vector<std::string> args;
  bool names_it;  // the output must name the file, escaped
};

TEST(LevelToolNames, NoCommandPrintsAHostileFileNameRaw) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.what);
    TempDir dir;
    TempDir state;
    const std::string level = "L" + h.raw + ".RAW";
    const std::string other = "M" + h.raw + ".RAW";
    const std::string missing = "N" + h.raw + ".RAW";
    const std::string text = "T" + h.raw + ".txt";
    const std::string tmx = "P" + h.raw + ".tmx";
    const std::string json = "P" + h.raw + ".json";
    const std::string nowhere = "nowhere/O" + h.raw;
    WriteBytes(dir / level, LevelFixture("check/start_on_wall.level"));
    WriteBytes(dir / other, LevelFixture("check/clean.level"));
    WriteBytes(dir / ("L" + h.raw + ".LEV"), "not its export\r\n");
    WriteBytes(dir / text, "not a level\n");
    WriteBytes(dir / tmx, "<map");
    WriteBytes(dir / json, "{");
    std::filesystem::create_directory(dir / "exported");
    // A copy that an editor of the level left when it ended.
    const std::string level_path = std::filesystem::canonical(dir.path()).string() + "/" + level;
    LevelBytes bytes{};
    const std::string wall = LevelFixture("check/start_on_wall.level");
    std::copy(wall.begin(), wall.end(), bytes.begin());
    std::filesystem::create_directories(state / "tavro");
    WriteBytes(state / ("tavro/" + RecoveryFileName(level_path, 1)),
               EncodeRecoveryCopy({bytes, level_path, std::time(nullptr) - 60, EndedProcess()}));

    const Call calls[] = {
        {{"check", level}, true},
        {{"check", missing}, true},
        {{"info", level}, false},
        {{"info", missing}, true},
        {{"export", level, "-o", "exported/"}, false},
        {{"export", missing}, true},
        {{"export", level, "-o", nowhere + ".LEV"}, true},
        {{"render", level}, false},
        {{"render", missing}, true},
        {{"render", level, "-o", nowhere + ".png"}, true},
        {{"text", level}, false},
        {{"text", missing}, true},
        {{"text", level, "-o", nowhere + ".txt"}, true},
        {{"from-text", text, "-o", "from.RAW"}, true},
        {{"from-text", missing}, true},
        {{"to-tmx", level}, false},
        {{"to-json", level, "-o", nowhere + ".json"}, true},
        {{"to-tmx", missing}, true},
        {{"to-tmx", level, "-o", "map.tmx", "--tileset", nowhere + ".tsx"}, true},
        {{"to-tmx", level, "-o", "map.tmx", "--world", nowhere + ".world"}, true},
        {{"from-tmx", tmx, "-o", "from.RAW"}, true},
        {{"from-json", json, "-o", "from.RAW"}, true},
        {{"from-tmx", "N" + h.raw + ".tmx"}, true},
        {{"diff", level, other}, false},
        {{"diff", level, missing}, true},
        {{"diff", level, other, "--png", nowhere + ".png"}, true},
        {{"merge", level, level, other, "-o", "merged.RAW"}, false},
        {{"merge", missing, level, other, "-o", "merged.RAW"}, true},
        {{"merge", level, level, other, "-o", nowhere + ".RAW"}, true},
        {{"merge", missing, level, other, "--name", "K" + h.raw, "-o", "merged.RAW"}, true},
        {{"merge", level, level, other, "-o", other}, false},
        {{"take", other, level, "1,1", "-o", other}, true},
        {{"take", other, level, "1,1", "-o", "took.RAW"}, false},
        {{"take", missing, level, "1,1", "-o", "took.RAW"}, true},
        {{"take", other, level, "1,1", "-o", level}, false},
        {{"sheet", level, other, "-o", "sheet.png"}, false},
        {{"sheet", level, missing, "-o", "sheet.png"}, true},
        {{"sheet", level, "-o", nowhere + ".png"}, true},
        {{"gallery", level, other, "-o", "site"}, false},
        {{"gallery", level, missing, "-o", "site2"}, true},
        {{"gallery", level, "-o", "G" + h.raw}, true},
        {{"recover", "--list"}, true},
        {{"recover", missing}, true},
        {{"recover", level, "-o", nowhere + ".RAW"}, true},
        {{"recover", level, "-o", "recovered.RAW"}, false},
    };
    for (const Call& call : calls) {
      std::string line;
      for (const std::string& a : call.args) line += " " + a;
      SCOPED_TRACE("tavro-level" + line);
      std::vector<std::string> argv = {TAVRO_LEVEL_BINARY};
      argv.insert(argv.end(), call.args.begin(), call.args.end());
      ProcessOptions options;
      options.cwd = dir.path();
      options.env["DISPLAY"] = std::nullopt;
      options.env["XDG_STATE_HOME"] = state.path();
      const ProcessResult r = RunProcess(argv, options);
      EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << r.status << r.err;
      const std::string said = r.out + r.err;
      EXPECT_EQ(said.find(h.raw), std::string::npos) << ::testing::PrintToString(said);
      if (call.names_it) {
        EXPECT_NE(said.find(h.shown), std::string::npos) << ::testing::PrintToString(said);
      }
    }
  }
}

// Maps are UTF-8 text: a tile set's name of other bytes could only be written changed, and the
// map would name a picture that is not there.
TEST(LevelToolNames, AMapNamesNoFileWhoseNameIsNotUtf8) {
  TempDir dir;
  const std::string level = "L\xff.RAW";
  WriteBytes(dir / level, LevelFixture("tool/maze.level"));
  for (const char* command : {"to-tmx", "to-json"}) {
    SCOPED_TRACE(command);
    const ProcessResult r = testing::RunLevelTool({command, level}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "tavro-level: L\\xff.RAW: L\\xff-tiles.png: a map names its files in UTF-8, and "
              "this name is not UTF-8; rename it\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{level});
  }
}

}  // namespace
}  // namespace tavro

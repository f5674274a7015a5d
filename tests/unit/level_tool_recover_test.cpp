// tavro-level recover, run as the user runs it, on copies in a state folder of the test's.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>

#include <sys/stat.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editor/program.h"
#include "files/export_level.h"
#include "files/recovery_copy.h"
#include "level/level.h"
#include "posix/posix_recovery.h"
#include "support/fake_platform.h"
#include "support/host_files.h"
#include "support/run_process.h"
#include "support/scoped_buffer.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunProcess;
using testing::ScopedBuffer;
using testing::TempDir;
using testing::WriteBytes;

// The child exits at once and is reaped here, so the id returned is that of a process already gone
// when a copy is written with it. Without the waitpid it would linger as a zombie, whose id still
// counts as existing.
std::int64_t EndedProcess() {
  const pid_t child = fork();
  // _exit skips the exit handlers and stdio buffers inherited from the test, which could otherwise
  // print its pending output twice.
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The length is passed explicitly, so zero bytes in the level do not cut the string short.
std::string AsString(const LevelBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The assembler source file the editor's save writes for these bytes.
std::string EditorExport(const LevelBytes& bytes) {
  // The expected text comes from the editor's own ExportLevel, run in this process in a throwaway
  // folder. A missing export gives "", which still differs from a file the tool failed to write,
  // since an empty optional equals no string.
  TempDir dir;
  FakePlatform platform;
  ScopedBuffer buffer;
  InitialiseModel(dir / "X");
  SetLevelBytes(bytes);
  ExportLevel();
  return ReadBytes(dir / "X.LEV").value_or("");
}

class LevelToolRecover : public ::testing::Test {
 protected:
  void SetUp() override {
    std::fill(level.begin(), level.begin() + kCells, kDot);
    level[5] = 3;
    level[440] = 24;
  }
  std::string LevelPath() const {
    return std::filesystem::canonical(dir.path()).string() + "/LEVEL1.RAW";
  }
  std::string Folder() const { return state / "tavro"; }
  // A copy of LEVEL1 as an editor with that process id left it, `age` seconds ago.
  std::string Keep(std::int64_t pid, unsigned slot = 1, std::int64_t age = 120,
                   const ProcessStart& start = {}) {
    std::filesystem::create_directories(Folder());
    const std::string path = Folder() + "/" + RecoveryFileName(LevelPath(), slot);
    WriteBytes(path, EncodeRecoveryCopy({level, LevelPath(), std::time(nullptr) - age, pid,
                                         start.boot, start.ticks}));
    return path;
  }
  // The copy held as a running editor holds its own: locked until the test ends.
  std::string KeepLive(unsigned slot, std::int64_t age = 120) {
    const std::string path = Keep(getpid(), slot, age);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    held.push_back(fd);
    return path;
  }
  void TearDown() override {
    for (const int fd : held) close(fd);
  }
  ProcessResult Tool(const std::vector<std::string>& args,
                     std::map<std::string, std::string> env = {}) {
    std::vector<std::string> argv = {TAVRO_LEVEL_BINARY, "recover"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.cwd = dir.path();
    options.env["DISPLAY"] = std::nullopt;
    options.env["XDG_STATE_HOME"] = state.path();
    for (const auto& [k, v] : env) options.env[k] = v;
    return RunProcess(argv, options);
  }

  TempDir dir;
  TempDir state;
  LevelBytes level{};
  std::vector<int> held;
};

TEST_F(LevelToolRecover, RestoresBothFilesAsTheEditorsSaveAndRemovesTheCopy) {
  const std::string copy = Keep(EndedProcess());
  const ProcessResult r = Tool({"LEVEL1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "wrote LEVEL1.RAW and LEVEL1.LEV from the recovery copy, and removed the copy\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadBytes(dir / "LEVEL1.RAW"), AsString(level));
  EXPECT_EQ(ReadBytes(dir / "LEVEL1.LEV"), EditorExport(level));
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(LevelToolRecover, TheNewestOfSeveralCopiesAndTheLevelFileNamedWhole) {
  // The level changes between the two copies, so the restored bytes tell which was used: the one
  // 60 seconds old, not the one 600 seconds old, although the older has the lower slot.
  Keep(EndedProcess(), 1, 600);
  level[7] = 9;
  const std::string newest = Keep(EndedProcess(), 2, 60);
  const ProcessResult r = Tool({"LEVEL1.RAW"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir / "LEVEL1.RAW"), AsString(level));
  EXPECT_FALSE(std::filesystem::exists(newest));
  // One entry is left, the older copy: recovering removes only the copy it restored.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

TEST_F(LevelToolRecover, OutputElsewhereKeepsTheCopy) {
  const std::string copy = Keep(EndedProcess());
  const ProcessResult r = Tool({"LEVEL1", "-o", "OTHER.RAW"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote OTHER.RAW from the recovery copy of LEVEL1, which is kept\n");
  EXPECT_EQ(ReadBytes(dir / "OTHER.RAW"), AsString(level));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"OTHER.RAW"});
  EXPECT_TRUE(std::filesystem::exists(copy));
}

TEST_F(LevelToolRecover, ACopyWhoseEditorStillRunsIsRefused) {
  const std::string copy = KeepLive(1);
  // Restoring, writing elsewhere and discarding must all be refused with the same message, and
  // must leave both folders as they were.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"LEVEL1"}, {"LEVEL1", "-o", "X.RAW"}, {"--discard", "LEVEL1"}}) {
    SCOPED_TRACE(args.back());
    const ProcessResult r = Tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavro-level: LEVEL1 is still open in the editor (process " +
                         std::to_string(getpid()) +
                         "), which keeps its copy; save or quit there first\n");
    EXPECT_TRUE(dir.Entries().empty());
    EXPECT_TRUE(std::filesystem::exists(copy));
  }
}

TEST_F(LevelToolRecover, DiscardRemovesTheCopiesOfThatLevelOnly) {
  const std::string copy = Keep(EndedProcess());
  const std::string other_copy = Folder() + "/" + RecoveryFileName("/elsewhere/LEVEL1.RAW", 1);
  WriteBytes(other_copy, EncodeRecoveryCopy({level, "/elsewhere/LEVEL1.RAW", 0, 1}));
  const ProcessResult r = Tool({"--discard", "LEVEL1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "removed 1 recovery copy of LEVEL1\n");
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_TRUE(std::filesystem::exists(other_copy));
  EXPECT_TRUE(dir.Entries().empty());
  EXPECT_EQ(Tool({"--discard", "LEVEL1"}).status, 2);  // nothing left to discard
}

TEST_F(LevelToolRecover, ListTellsAgeOwnerAndDifference) {
  const std::int64_t ended_pid = EndedProcess();
  const std::string ended = Keep(ended_pid, 1, 300);
  LevelBytes on_disk = level;
  // Cells 0 and 439 are the first and last, so a comparison that misses either end counts fewer
  // than 2. Byte 441 is the y of the first start, and 12 there is one cell, giving the 1 start
  // position.
  on_disk[0] = 1;
  on_disk[439] = 2;
  on_disk[441] = 12;  // the Mok one row down
  WriteBytes(dir / "LEVEL1.RAW", AsString(on_disk));
  // The lock makes this copy count as running. At 7200 seconds it is listed as 2 hours old, after
  // the one of 300 seconds, though its slot is higher.
  const std::string live = KeepLive(2, 7200);
  // Listing must work even with TAVRO_RECOVERY set to 0.
  const ProcessResult r = Tool({"--list"}, {{"TAVRO_RECOVERY", "0"}});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string differ = ", 2 cells and 1 start position differ from the level file on disk\n";
  // Newest first.
  EXPECT_EQ(r.out, LevelPath() + ": from 5 minutes ago, editor " + std::to_string(ended_pid) +
                       " ended" + differ + "  " + ended + "\n" + LevelPath() +
                       ": from 2 hours ago, editor " + std::to_string(getpid()) + " still running" +
                       differ + "  " + live + "\n");
  std::filesystem::remove(dir / "LEVEL1.RAW");
  EXPECT_NE(Tool({"--list"}).out.find("no level file on disk"), std::string::npos);
}

// A live process id alone proves nothing: after a reboot, or from another process id
// namespace, it is some other process. A copy that names no boot and start is known by its
// lock only.
TEST_F(LevelToolRecover, ACopyWithALiveProcessIdButNoLockIsRecovered) {
  // Keep, not KeepLive: the process id is that of this running test, but no lock is taken.
  const std::string copy = Keep(getpid());
  const ProcessResult r = Tool({"LEVEL1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir / "LEVEL1.RAW"), AsString(level));
  EXPECT_FALSE(std::filesystem::exists(copy));
}

// Where the file system keeps no locks, the copy names its editor's boot and start: while that
// editor runs, the copy is its own; after a reboot, or with its pid given to a later process,
// the copy is free.
TEST_F(LevelToolRecover, WithoutALockTheCopyNamesItsEditor) {
  const auto me = PosixRecovery().StartOf(getpid());
  ASSERT_TRUE(me);
  struct Case {
    const char* what;
    ProcessStart start;
    bool refused;
  };
  const Case cases[] = {
      {"its editor runs", *me, true},
      {"a reboot since", {"00000000-0000-0000-0000-000000000000", me->ticks}, false},
      {"its pid given to this process later", {me->boot, me->ticks - 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "LEVEL1.RAW");
    std::filesystem::remove(dir / "LEVEL1.LEV");
    const std::string copy = Keep(getpid(), 1, 120, c.start);
    const ProcessResult r = Tool({"LEVEL1"});
    if (c.refused) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "tavro-level: LEVEL1 is still open in the editor (process " +
                           std::to_string(getpid()) +
                           "), which keeps its copy; save or quit there first\n");
      EXPECT_TRUE(std::filesystem::exists(copy));
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadBytes(dir / "LEVEL1.RAW"), AsString(level));
      EXPECT_FALSE(std::filesystem::exists(copy));
    }
  }
}

// Files planted in the folder, each beside a good copy that must still be listed and
// recovered: none hangs the tool or is read whole, and each is named once on standard error.
TEST_F(LevelToolRecover, HostileFilesInTheFolderAreNamedAndPassedOver) {
  const std::string good = Keep(EndedProcess());
  struct Case {
    const char* name;
    // It returns void because ASSERT_EQ, used in the first case, can only return from a void
    // function.
    std::function<void(const std::string&)> make;
    const char* problem;
  };
  const Case cases[] = {
      {"fifo.recovery", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "not an ordinary file"},
      {"huge.recovery",
       [](const std::string& p) {
         WriteBytes(p, "");
         // Growing the file by resizing leaves a hole on file systems that support it, so 3 GiB
         // need not be written. The shift is done in uintmax_t, as 3 << 30 does not fit a 32-bit
         // int.
         std::filesystem::resize_file(p, std::uintmax_t{3} << 30);
       },
       "too large for a recovery copy (3221225472 bytes)"},
      {"zero.recovery",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Folder() + "/" + c.name;
    c.make(path);
    const ProcessResult list = Tool({"--list"});
    EXPECT_EQ(list.status, 0);
    // Comparing the whole of standard error shows that the planted file is named once and that the
    // good copy draws no complaint.
    EXPECT_EQ(list.err, "tavro-level: recovery copy " + path + " skipped: " + c.problem + "\n");
    EXPECT_NE(list.out.find("  " + good + "\n"), std::string::npos) << list.out;
    // Each file goes before the next is planted, or its message would turn up in the next case's
    // output.
    std::filesystem::remove(path);
  }
  // A path line naming a pipe, or a device that never ends, is not read to tell the difference.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const std::string& named : {dir / "pipe", std::string("/dev/zero")}) {
    const std::string path = Folder() + "/named.recovery";
    // This copy is itself well formed; only the level path inside it is the trap, so it is listed
    // rather than skipped.
    WriteBytes(path, EncodeRecoveryCopy({level, named, std::time(nullptr), EndedProcess()}));
    const ProcessResult list = Tool({"--list"});
    EXPECT_EQ(list.status, 0);
    // The copy is as old as the seconds between writing and listing it: 0, or 1 where a
    // second began in between.
    EXPECT_TRUE(list.out.find(named + ": from 0 seconds ago, editor ") != std::string::npos ||
                list.out.find(named + ": from 1 second ago, editor ") != std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("ended, the level file on disk is not an ordinary file\n"),
              std::string::npos)
        << list.out;
    std::filesystem::remove(path);
  }
  // The good copy has lain beside every planted file and must still restore.
  const ProcessResult r = Tool({"LEVEL1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir / "LEVEL1.RAW"), AsString(level));
}

// A path line with a newline or a bidi override would forge or turn around the listing.
TEST_F(LevelToolRecover, AListingShowsControlAndBidiCharactersEscaped) {
  std::filesystem::create_directories(Folder());
  const std::string forged = "/x/A.RAW\n/x/B.RAW: from 1 second ago\xe2\x80\xae.RAW";
  WriteBytes(Folder() + "/forged.recovery",
             EncodeRecoveryCopy({level, forged, std::time(nullptr), EndedProcess()}));
  const ProcessResult list = Tool({"--list"});
  EXPECT_EQ(list.status, 0);
  // An entry takes two lines, so a newline passed through raw would make a third.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2);  // the copy, its file
  // The doubled backslashes stand for single ones: the listing shows the text \x0a, not a line
  // break.
  EXPECT_NE(list.out.find("/x/A.RAW\\x0a/x/B.RAW: from 1 second ago\\xe2\\x80\\xae.RAW: from 0"),
            std::string::npos)
      << list.out;
  EXPECT_EQ(list.out.find("\xe2\x80\xae"), std::string::npos);
}

// In a folder another user could write to, a copy may be theirs: nothing is read from it.
TEST_F(LevelToolRecover, AFolderOthersMayWriteToIsRefused) {
  // A good copy is there before the mode changes, so the refusal cannot be put down to an empty
  // folder.
  Keep(EndedProcess());
  ASSERT_EQ(chmod(Folder().c_str(), 0777), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list"}, {"LEVEL1"}, {"--discard", "LEVEL1"}}) {
    SCOPED_TRACE(args.back());
    const ProcessResult r = Tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Only the start and end are compared, because the owner named between them depends on who
    // runs the test.
    EXPECT_TRUE(r.err.starts_with("tavro-level: " + Folder() + ": the folder is owned by "))
        << r.err;
    EXPECT_TRUE(r.err.ends_with(" with mode 0777; it must be your own and writable by you alone\n"))
        << r.err;
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST_F(LevelToolRecover, MistakesEndWithStatus2) {
  // With a copy of LEVEL1 present, a command that got past its mistake would have something to
  // restore or discard.
  Keep(EndedProcess());
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"NOSUCH"},
       "tavro-level: no recovery copy of NOSUCH in " + Folder() +
           "; 'tavro-level recover --list' shows the copies there are\n"},
      {{}, "tavro-level: recover: no name given\nTry 'tavro-level recover --help'.\n"},
      {{"--list", "LEVEL1"},
       "tavro-level: recover: --list takes no name\nTry 'tavro-level recover --help'.\n"},
      {{"A", "B"},
       "tavro-level: recover: one name only, not 2\nTry 'tavro-level recover --help'.\n"},
      {{"--discard", "-o", "X", "LEVEL1"},
       "tavro-level: recover: --discard and -o do not go together\n"
       "Try 'tavro-level recover --help'.\n"},
  };
  // The arguments are given in full, and the exact message shows which check stopped the tool;
  // standard output stays empty, even for --list with a name.
  for (const auto& [args, err] : cases) {
    const ProcessResult r = Tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace tavro

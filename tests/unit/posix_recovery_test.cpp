#include "posix/posix_recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <signal.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include "support/environment.h"
#include "support/file_faults.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::ModeOf;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The host with an environment of the test's own.
struct Host {
  testing::Environment env;
  PosixRecovery recovery;
  Host() { recovery.getenv = testing::LookupIn(env); }
};

TEST(PosixRecovery, TheFolderFollowsTheEnvironment) {
  TempDir dir;
  struct Case {
    const char* what;
    testing::Environment env;
    RecoveryFolder::State state;
    std::string path;
  };
  const Case cases[] = {
      {"state home",
       {{"XDG_STATE_HOME", dir / "state"}, {"HOME", dir / "home"}},
       RecoveryFolder::State::kReady,
       dir / "state/tavro"},
      {"home",
       {{"HOME", dir / "home"}},
       RecoveryFolder::State::kReady,
       dir / "home/.local/state/tavro"},
      {"a relative state home is ignored",
       {{"XDG_STATE_HOME", "rel"}, {"HOME", dir / "h2"}},
       RecoveryFolder::State::kReady,
       dir / "h2/.local/state/tavro"},
      {"turned off",
       {{"TAVRO_RECOVERY", "0"}, {"HOME", dir / "h3"}},
       RecoveryFolder::State::kOff,
       ""},
      {"any other value keeps it on",
       {{"TAVRO_RECOVERY", "1"}, {"HOME", dir / "h4"}},
       RecoveryFolder::State::kReady,
       dir / "h4/.local/state/tavro"},
      {"no home at all", {}, RecoveryFolder::State::kFailed, "$XDG_STATE_HOME/tavro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host host;
    host.env = c.env;
    const RecoveryFolder folder = host.recovery.Folder();
    EXPECT_EQ(folder.state, c.state);
    EXPECT_EQ(folder.path, c.path);
    if (c.state == RecoveryFolder::State::kReady) {
      EXPECT_TRUE(std::filesystem::is_directory(c.path));
      EXPECT_EQ(ModeOf(c.path) & 0777, 0700u);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "h3"));  // turned off, nothing is made
}

TEST(PosixRecovery, AFolderThatCannotBeMadeSaysWhy) {
  TempDir dir;
  WriteBytes(dir / "file", "x");
  Host host;
  host.env["XDG_STATE_HOME"] = dir / "file";
  const RecoveryFolder folder = host.recovery.Folder();
  EXPECT_EQ(folder.state, RecoveryFolder::State::kFailed);
  EXPECT_EQ(folder.path, dir / "file/tavro");
  EXPECT_EQ(folder.problem, "Not a directory");
}

TEST(PosixRecovery, AClaimedNameBelongsToItsFirstWriter) {
  TempDir dir;
  PosixRecovery recovery;
  std::string problem;
  const std::string path = dir / "L.recovery";
  EXPECT_EQ(recovery.WriteFile(path, "one", true, problem), WriteOutcome::kWritten);
  EXPECT_EQ(recovery.WriteFile(path, "two", true, problem), WriteOutcome::kTaken);
  EXPECT_EQ(ReadBytes(path), "one");
  EXPECT_EQ(recovery.WriteFile(path, "three", false, problem), WriteOutcome::kWritten);
  EXPECT_EQ(ReadBytes(path), "three");
  EXPECT_EQ(ModeOf(path) & 0777, 0600u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.recovery"});  // no temporary left
  EXPECT_EQ(recovery.FileNames(dir.path()), std::vector<std::string>{"L.recovery"});
  EXPECT_TRUE(recovery.RemoveFile(path, problem));
  EXPECT_TRUE(recovery.RemoveFile(path, problem));  // gone is gone
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(PosixRecovery, AWriteThatFailsSaysWhyAndLeavesTheOldCopy) {
  TempDir dir;
  PosixRecovery recovery;
  std::string problem;
  EXPECT_EQ(recovery.WriteFile(dir / "missing/L.recovery", "x", true, problem),
            WriteOutcome::kFailed);
  EXPECT_EQ(problem, "No such file or directory");
  std::filesystem::create_directory(dir / "L.recovery");  // a directory in the copy's place
  EXPECT_EQ(recovery.WriteFile(dir / "L.recovery", "x", false, problem), WriteOutcome::kFailed);
  EXPECT_EQ(problem, "Is a directory");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.recovery"});
}

// The copy written last is locked for as long as its writer runs, whichever way it ends.
TEST(PosixRecovery, ACopyIsInUseExactlyWhileItsWriterRuns) {
  TempDir dir;
  const std::string path = dir / "L.recovery";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    PosixRecovery writer;
    std::string problem;
    const bool ok = writer.WriteFile(path, "first", true, problem) == WriteOutcome::kWritten &&
                    writer.WriteFile(path, "second", false, problem) == WriteOutcome::kWritten;
    (void)!write(ready[1], ok ? "y" : "n", 1);
    pause();  // until killed
    _exit(0);
  }
  close(ready[1]);
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  close(ready[0]);
  ASSERT_EQ(said, 'y');
  PosixRecovery reader;
  CopyFile file = reader.ReadCopy(path, 100);
  EXPECT_EQ(file.state, CopyFile::State::kRead);
  EXPECT_EQ(file.bytes, "second");
  EXPECT_TRUE(file.in_use);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  file = reader.ReadCopy(path, 100);
  EXPECT_EQ(file.bytes, "second");
  EXPECT_FALSE(file.in_use);

  // Our own copy is in use to any reader, and free once removed and written again elsewhere.
  std::string problem;
  ASSERT_EQ(reader.WriteFile(dir / "M.recovery", "mine", true, problem), WriteOutcome::kWritten);
  EXPECT_TRUE(reader.ReadCopy(dir / "M.recovery", 100).in_use);
  EXPECT_TRUE(reader.RemoveFile(dir / "M.recovery", problem));
  EXPECT_EQ(reader.ReadCopy(dir / "M.recovery", 100).state, CopyFile::State::kGone);
  // A copy an earlier version left, with no lock, is free.
  WriteBytes(dir / "old.recovery", "old");
  EXPECT_FALSE(reader.ReadCopy(dir / "old.recovery", 100).in_use);
}

// Files planted in the folder: none is waited for, read past the limit or followed.
TEST(PosixRecovery, FilesThatAreNoCopyAreSkippedAtOnceSayingWhy) {
  TempDir dir;
  PosixRecovery recovery;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string problem;
  };
  const Case cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "not an ordinary file"},
      {"directory", [](const std::string& p) { std::filesystem::create_directory(p); },
       "not an ordinary file"},
      {"link to a file",
       [&](const std::string& p) {
         WriteBytes(dir / "target", "x");
         std::filesystem::create_symlink(dir / "target", p);
       },
       "a symbolic link"},
      {"link to a device",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "a symbolic link"},
      {"huge sparse file",
       [](const std::string& p) {
         WriteBytes(p, "");
         std::filesystem::resize_file(p, std::uintmax_t{3} << 30);
       },
       "too large for a recovery copy (3221225472 bytes)"},
      {"one byte too many", [](const std::string& p) { WriteBytes(p, std::string(101, 'x')); },
       "too large for a recovery copy (101 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".recovery");
    c.make(path);
    const CopyFile file = recovery.ReadCopy(path, 100);
    EXPECT_EQ(file.state, CopyFile::State::kSkipped);
    EXPECT_EQ(file.problem, c.problem);
    EXPECT_TRUE(file.bytes.empty());
  }
  // A size that fstat tells is not what is read: the file grew or shrank in between.
  struct Changed {
    const char* name;
    std::size_t bytes;  // in the file
    off_t told;         // by fstat
    std::string problem;
  };
  const Changed changed[] = {
      {"grew past the limit", 150, 10, "too large for a recovery copy"},
      {"told too large, read small", 10, 150, "too large for a recovery copy (150 bytes)"},
  };
  for (const Changed& c : changed) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".recovery");
    WriteBytes(path, std::string(c.bytes, 'x'));
    testing::FileFaults faults(recovery.calls);
    faults.TellSize(2, c.told);  // after the open
    const CopyFile file = recovery.ReadCopy(path, 100);
    ASSERT_EQ(faults.calls.size() >= 2 ? faults.calls[1] : "", "fstat");
    EXPECT_EQ(file.state, CopyFile::State::kSkipped);
    EXPECT_EQ(file.problem, c.problem);
    EXPECT_TRUE(file.bytes.empty());
  }
  WriteBytes(dir / "exact.recovery", std::string(100, 'x'));
  EXPECT_EQ(recovery.ReadCopy(dir / "exact.recovery", 100).state, CopyFile::State::kRead);
  EXPECT_EQ(recovery.ReadCopy(dir / "missing.recovery", 100).state, CopyFile::State::kGone);
}

// Only the super-user can give a file to another user, so only then is this tried.
TEST(PosixRecovery, ACopyOfAnotherUserIsNeverRead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the super-user to plant another user's file";
  TempDir dir;
  const std::string path = dir / "planted.recovery";
  WriteBytes(path, "planted");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  PosixRecovery recovery;
  const CopyFile file = recovery.ReadCopy(path, 100);
  EXPECT_EQ(file.state, CopyFile::State::kSkipped);
  EXPECT_EQ(file.problem, "owned by another user (uid 65534)");
  EXPECT_TRUE(file.bytes.empty());
}

TEST(PosixRecovery, AFolderOthersMayWriteToIsRefusedNamingOwnerAndMode) {
  TempDir dir;
  const std::string me = "uid " + std::to_string(geteuid());
  struct Case {
    const char* what;
    std::function<void(const std::string& state)> make;
    std::string mode;
  };
  const Case cases[] = {
      {"open to everyone",
       [](const std::string& state) {
         std::filesystem::create_directories(state + "/tavro");
         chmod((state + "/tavro").c_str(), 0777);
       },
       "0777"},
      {"writable by the group",
       [](const std::string& state) {
         std::filesystem::create_directories(state + "/tavro");
         chmod((state + "/tavro").c_str(), 0770);
       },
       "0770"},
      {"a link to a shared folder",
       [&](const std::string& state) {
         std::filesystem::create_directories(state);
         std::filesystem::create_directory(dir / "shared");
         chmod((dir / "shared").c_str(), 01777);
         std::filesystem::create_directory_symlink(dir / "shared", state + "/tavro");
       },
       "1777"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string state = dir / c.what;
    c.make(state);
    Host host;
    host.env["XDG_STATE_HOME"] = state;
    const RecoveryFolder folder = host.recovery.Folder();
    EXPECT_EQ(folder.state, RecoveryFolder::State::kFailed);
    EXPECT_EQ(folder.path, state + "/tavro");
    EXPECT_NE(folder.problem.find(me + ") with mode " + c.mode +
                                  "; it must be your own and writable by you alone"),
              std::string::npos)
        << folder.problem;
  }
}

TEST(PosixRecovery, AbsolutePathsNameTheFolderCanonically) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directory(dir / "levels");
  std::filesystem::create_directory_symlink(dir / "levels", dir / "link");
  PosixRecovery recovery;
  EXPECT_EQ(recovery.AbsolutePath(dir / "link/L.RAW"), real + "/levels/L.RAW");
  EXPECT_EQ(recovery.AbsolutePath(dir / "levels/./L.RAW"), real + "/levels/L.RAW");
  EXPECT_EQ(recovery.AbsolutePath("/no/such/dir/L.RAW"), "/no/such/dir/L.RAW");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir / "levels");
  EXPECT_EQ(recovery.AbsolutePath("L.RAW"), real + "/levels/L.RAW");
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace tavro

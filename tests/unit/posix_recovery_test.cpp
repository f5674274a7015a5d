#include "platform/host/posix_recovery.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "support/environment.h"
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

TEST(PosixRecovery, ProcessesThatRunAndThatHaveEnded) {
  PosixRecovery recovery;
  EXPECT_TRUE(recovery.ProcessRunning(recovery.ProcessId()));
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(recovery.ProcessRunning(child));
  EXPECT_FALSE(recovery.ProcessRunning(0));
  EXPECT_FALSE(recovery.ProcessRunning(-1));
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

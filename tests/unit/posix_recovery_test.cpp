/*
 * These tests run PosixRecovery on real files in a folder of their own, and on real child
 * processes where a lock or a process start has to be seen from outside. Most go round the same
 * path: WriteFile puts a copy in place, ReadCopy says whether it was read, skipped or gone, and
 * the bytes, modes and names on disk are then compared. System behaviour that is hard to bring
 * about is put in through the object's getenv and calls members, before the method under test
 * runs. Where two processes take part, pipes fix the order of their steps, so that no test rests
 * on a sleep.
 */
#include "posix/posix_recovery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include <signal.h>
#include <sys/prctl.h>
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
  // Tests fill this after the constructor has run, so the lookup has to read the member at the
  // time of the call. It is declared before recovery and so outlives it.
  testing::Environment env;
  PosixRecovery recovery;
  Host() { recovery.getenv = testing::LookupIn(env); }
};

// Most cases have a home of their own (h2, h3, h4), so that a folder made by one case cannot pass
// for another's. With no variable to build on, the reported path keeps the variable's name
// unexpanded, which leaves a message something to show.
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
      // The mask leaves the permission bits alone: 0700 lets the owner in and nobody else.
      EXPECT_EQ(ModeOf(c.path) & 0777, 0700u);
    }
  }
  // The home itself must be missing too, so the switch has to be looked at before any directory is
  // made.
  EXPECT_FALSE(std::filesystem::exists(dir / "h3"));  // turned off, nothing is made
}

// A plain file stands where a parent directory is needed. That fails for the super-user as well,
// which a folder without write permission would not.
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

// With true as its third argument WriteFile only takes a name that no file has, and reports kTaken
// otherwise; with false it replaces what is there. The steps build on each other: "one" must
// survive the refused "two" before "three" may replace it.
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
  // Comparing the whole list, rather than looking for one name, is what would show a temporary
  // file left behind.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.recovery"});  // no temporary left
  EXPECT_EQ(recovery.FileNames(dir.path()), std::vector<std::string>{"L.recovery"});
  EXPECT_TRUE(recovery.RemoveFile(path, problem));
  // Removing a missing file counts as success, so a caller may remove a copy without first asking
  // whether it is still there.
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
  // A file cannot be renamed over a directory, so this write fails at its last step, when the new
  // bytes are already on disk. The list of entries at the end shows that they were cleared away.
  std::filesystem::create_directory(dir / "L.recovery");  // a directory in the copy's place
  EXPECT_EQ(recovery.WriteFile(dir / "L.recovery", "x", false, problem), WriteOutcome::kFailed);
  EXPECT_EQ(problem, "Is a directory");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.recovery"});
}

// The copy written last is locked for as long as its writer runs, whichever way it ends.
TEST(PosixRecovery, ACopyIsInUseExactlyWhileItsWriterRuns) {
  TempDir dir;
  const std::string path = dir / "L.recovery";
  // The child sends its byte after both writes are done, and the parent's read blocks until then,
  // so the copy is not looked at too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    PosixRecovery writer;
    std::string problem;
    // Two writes, because the lock has to be on the file that holds "second" and not merely on the
    // one it replaced.
    const bool ok = writer.WriteFile(path, "first", true, problem) == WriteOutcome::kWritten &&
                    writer.WriteFile(path, "second", false, problem) == WriteOutcome::kWritten;
    (void)!write(ready[1], ok ? "y" : "n", 1);
    pause();  // until killed
    // Leaving by _exit keeps the child from running the exit handlers it inherited from the test
    // program.
    _exit(0);
  }
  // With the parent's write end closed, a child that dies early ends the pipe and read returns 0;
  // left open, it would make the read wait for ever.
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
  // The kernel drops the lock when it closes the dead child's files. Waiting for the child makes
  // sure that has happened before the copy is read again.
  waitpid(child, nullptr, 0);
  file = reader.ReadCopy(path, 100);
  EXPECT_EQ(file.bytes, "second");
  EXPECT_FALSE(file.in_use);

  // Our own copy is in use to any reader, and free once removed and written again elsewhere.
  std::string problem;
  // An flock lock belongs to the open file and not to the process, so a second open by the same
  // process can find it held.
  ASSERT_EQ(reader.WriteFile(dir / "M.recovery", "mine", true, problem), WriteOutcome::kWritten);
  EXPECT_TRUE(reader.ReadCopy(dir / "M.recovery", 100).in_use);
  EXPECT_TRUE(reader.RemoveFile(dir / "M.recovery", problem));
  EXPECT_EQ(reader.ReadCopy(dir / "M.recovery", 100).state, CopyFile::State::kGone);
  // A copy an earlier version left, with no lock, is free.
  WriteBytes(dir / "old.recovery", "old");
  EXPECT_FALSE(reader.ReadCopy(dir / "old.recovery", 100).in_use);
}

// A file system that keeps no locks (NFS without its lock service) still keeps the copy,
// unlocked; any other failure of the lock is the write's.
TEST(PosixRecovery, WhereLocksFailTheCopyIsKeptUnlocked) {
  TempDir dir;
  struct Case {
    int error;
    bool kept;
  };
  // The first three errors are taken to mean that locks are not to be had here, and the copy is
  // kept. EBADF says something else went wrong, so that write has to fail with its reason.
  const Case cases[] = {{ENOLCK, true}, {EINVAL, true}, {ENOTSUP, true}, {EBADF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    PosixRecovery recovery;
    // Reads go through the same calls as writes, so ReadCopy below meets the failing lock too.
    recovery.calls.flock = [error = c.error](int, int) {
      errno = error;
      return -1;
    };
    const std::string path = dir / (std::to_string(c.error) + ".recovery");
    std::string problem;
    EXPECT_EQ(recovery.WriteFile(path, "kept", true, problem),
              c.kept ? WriteOutcome::kWritten : WriteOutcome::kFailed);
    if (c.kept) {
      EXPECT_EQ(ReadBytes(path), "kept");
      // Replacing is tried as well as claiming, as both kinds of write come to the lock.
      EXPECT_EQ(recovery.WriteFile(path, "again", false, problem), WriteOutcome::kWritten);
      EXPECT_EQ(ReadBytes(path), "again");
      // No lock tells of the writer: what the copy names must (CopyInUse).
      const CopyFile file = recovery.ReadCopy(path, 100);
      EXPECT_EQ(file.state, CopyFile::State::kRead);
      EXPECT_FALSE(file.in_use);
    } else {
      EXPECT_EQ(problem, std::strerror(c.error));
      // ReadBytes gives nothing for a missing file: a write that failed at the lock must not leave
      // a copy under the final name.
      EXPECT_FALSE(ReadBytes(path));
    }
  }
  // On Linux the numbers are usually 22, 37 and 95, which is also their order as text. The EBADF
  // case has no entry, neither under its name nor as a temporary.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{std::to_string(EINVAL) + ".recovery",
                                                     std::to_string(ENOLCK) + ".recovery",
                                                     std::to_string(ENOTSUP) + ".recovery"}));
}

// A process is known by its boot and its start in that boot, which no rename changes, for as
// long as it runs.
TEST(PosixRecovery, AProcessIsKnownByItsBootAndStartWhileItRuns) {
  PosixRecovery host;
  const auto me = host.StartOf(getpid());
  ASSERT_TRUE(me);
  // A UUID is 32 hex digits and 4 dashes; 37 characters would mean that the newline was kept.
  EXPECT_EQ(me->boot.size(), 36u) << me->boot;  // a UUID, without its line's end
  EXPECT_EQ(me->boot.find_first_not_of("0123456789abcdef-"), std::string::npos) << me->boot;
  // The first pipe holds the child back until its start has been read under the old name. The
  // second tells the parent that the new name is set, so before and after really lie on either
  // side of the change.
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {
    char byte = 0;
    (void)!read(go[0], &byte, 1);
    // A name that reads like more fields, and closes its parenthesis early.
    prctl(PR_SET_NAME, ") R 1 2 3 4 (");
    (void)!write(done[1], "y", 1);
    pause();  // until killed
    _exit(0);
  }
  const auto before = host.StartOf(child);
  (void)!write(go[1], "y", 1);
  char byte = 0;
  ASSERT_EQ(read(done[0], &byte, 1), 1);
  // The kernel puts the name in parentheses in the middle of /proc/PID/stat, ahead of the start
  // time. Counting fields from the first closing parenthesis would land on the wrong number here,
  // and the ticks would differ.
  const auto after = host.StartOf(child);
  ASSERT_TRUE(before);
  ASSERT_TRUE(after);
  EXPECT_EQ(before->boot, me->boot);
  // Equal is allowed: a tick is coarse, often a hundredth of a second, and the fork may fall in
  // the same one.
  EXPECT_GE(before->ticks, me->ticks);  // it started after us
  // and just now, as the time since the boot goes.
  timespec since_boot{};
  ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &since_boot), 0);
  // At 100 ticks a second, 12345 ticks are 123.45 seconds after the boot.
  const double started =
      static_cast<double>(before->ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  // The slack of 5 seconds covers the part of a second that tv_sec drops and a slow machine
  // between the fork and this reading.
  EXPECT_NEAR(started, static_cast<double>(since_boot.tv_sec), 5.0);
  EXPECT_EQ(after->ticks, before->ticks);
  kill(child, SIGKILL);
  // A killed child keeps its entry in /proc until it is waited for, so this has to come before
  // asking for its start again.
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(host.StartOf(child));
  for (int fd : {go[0], go[1], done[0], done[1]}) close(fd);
  EXPECT_FALSE(host.StartOf(0));
  // Where the kernel's files cannot be read, nothing is known.
  testing::FileFaults faults(host.calls);
  // The first call is made to fail, and the last check shows that it was the open, so the answer
  // comes from the failure and not from a missing process.
  faults.FailCall(1, EACCES);
  EXPECT_FALSE(host.StartOf(getpid()));
  EXPECT_EQ(faults.calls.front(), "open");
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
  // Each entry would hurt a reader that opens first and asks later: a pipe without a writer blocks
  // the open, /dev/zero never ends, and a link may lead anywhere. The limit passed below is 100,
  // so 101 bytes are the smallest file too large.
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
         // Growing an empty file leaves a hole, so 3 GiB take up next to no disk. The wide type is
         // needed because 3 << 30 is 3221225472, more than a 32-bit int holds.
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
  // Told 10, the first file passes the check of its size, and the read itself has to notice that
  // there are more than 100 bytes; its message gives no size, as none is known. Told 150, the
  // second is refused on that number although it holds 10 bytes.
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
    // The false size is tied to the second call. If the order of calls changed, this check would
    // fail first and say why.
    ASSERT_EQ(faults.calls.size() >= 2 ? faults.calls[1] : "", "fstat");
    EXPECT_EQ(file.state, CopyFile::State::kSkipped);
    EXPECT_EQ(file.problem, c.problem);
    EXPECT_TRUE(file.bytes.empty());
  }
  // The limit is inclusive: exactly 100 bytes are still read.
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
  // The super-user can open the file whatever its mode, so the refusal has to come from the owner
  // check.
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
         // The mode is set in a step of its own because the umask cuts what create_directories
         // asks for, for instance 0777 to 0755.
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
         // The sticky bit stops others from deleting files but not from adding them, so the folder
         // is still refused. The mode in the message, 1777, is that of the folder behind the link
         // and not of the link.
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
  // The temporary folder may itself lie behind a link, so the expected paths start from its
  // canonical form.
  const std::string real = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directory(dir / "levels");
  std::filesystem::create_directory_symlink(dir / "levels", dir / "link");
  PosixRecovery recovery;
  // The folder part is resolved and the file name is put back as given, since L.RAW does not exist
  // in any of these cases.
  EXPECT_EQ(recovery.AbsolutePath(dir / "link/L.RAW"), real + "/levels/L.RAW");
  EXPECT_EQ(recovery.AbsolutePath(dir / "levels/./L.RAW"), real + "/levels/L.RAW");
  // A folder that cannot be resolved leaves the path as it came, rather than giving an error or an
  // empty string.
  EXPECT_EQ(recovery.AbsolutePath("/no/such/dir/L.RAW"), "/no/such/dir/L.RAW");
  const auto cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back below for the tests that
  // follow.
  std::filesystem::current_path(dir / "levels");
  EXPECT_EQ(recovery.AbsolutePath("L.RAW"), real + "/levels/L.RAW");
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace tavro

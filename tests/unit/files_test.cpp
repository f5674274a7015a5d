// The file services and the host's files under them, on a real temporary directory.

#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/posix_files.h"
#include "support/fake_platform.h"
#include "support/file_faults.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::FileFaults;
using testing::ModeOf;
using testing::OpenDescriptors;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

namespace fs = std::filesystem;

// Writes `bytes` as a block file named `name`; the status it exits with, if any.
std::optional<int> SaveBlock(FakePlatform& platform, const std::string& name,
                             const std::string& bytes) {
  return platform.ExitStatusOf([&] {
    BlockFile f;
    BindFile(f, name);
    CreateFile(f, 1);
    CheckIO();
    WriteBlock(f, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    CheckIO();
    CloseFile(f);
    CheckIO();
  });
}

// Reads `count` bytes of the block file `name`.
std::optional<int> LoadBlock(FakePlatform& platform, const std::string& name, std::string& into,
                             std::uint16_t count) {
  into.assign(count, '\0');
  return platform.ExitStatusOf([&] {
    BlockFile f;
    BindFile(f, name);
    OpenFile(f, 1);
    CheckIO();
    ReadBlock(f, into.data(), count);
    CheckIO();
    CloseFile(f);
    CheckIO();
  });
}

TEST(TextFile, GoesToTheHostIn128ByteWritesAndTheRestAtClose) {
  const std::pair<std::size_t, std::vector<std::string>> cases[] = {
      {0, {}},
      {1, {"write 1"}},
      {127, {"write 127"}},
      {128, {"write 128"}},
      {129, {"write 128", "write 1"}},
      {256, {"write 128", "write 128"}},
      {300, {"write 128", "write 128", "write 44"}},
  };
  for (const auto& [length, writes] : cases) {
    SCOPED_TRACE(length);
    TempDir dir;
    FakePlatform platform;
    FileFaults faults(platform.files);
    std::string text;
    for (std::size_t k = 0; k < length; ++k) text += static_cast<char>('A' + k % 26);
    EXPECT_EQ(platform.ExitStatusOf([&] {
      TextFile f;
      BindFile(f, dir / "T.LEV");
      CreateFile(f);
      CheckIO();
      WriteText(f, text);
      CheckIO();
      CloseFile(f);
      CheckIO();
    }),
              std::nullopt);
    std::vector<std::string> seen;
    for (const auto& call : faults.calls)
      if (call.starts_with("write")) seen.push_back(call);
    EXPECT_EQ(seen, writes);
    EXPECT_EQ(ReadBytes(dir / "T.LEV"), text);  // nothing appended: no 1Ah
  }
}

TEST(TextFile, NumbersCharactersAndLineEnds) {
  TempDir dir;
  FakePlatform platform;
  EXPECT_EQ(platform.ExitStatusOf([&] {
    TextFile f;
    BindFile(f, dir / "T.LEV");
    CreateFile(f);
    for (const std::uint32_t n : {0u, 7u, 10u, 200u, 440u, 65535u, 4294967295u}) {
      WriteNumber(f, n);
      WriteChar(f, ',');
    }
    EndLine(f);
    WriteText(f, " dc.b ");
    CloseFile(f);
    CheckIO();
  }),
            std::nullopt);
  EXPECT_EQ(ReadBytes(dir / "T.LEV"), "0,7,10,200,440,65535,4294967295,\r\n dc.b ");
}

TEST(Files, AfterAFailureNothingHappensUntilTheCheckReportsTheFirst) {
  TempDir dir;
  FakePlatform platform;
  FileFaults faults(platform.files);
  const auto status = platform.ExitStatusOf([&] {
    TextFile f;
    BindFile(f, dir / "T.LEV");
    CreateFile(f);
    CheckIO();
    faults.FailCall(faults.calls.size() + 1, ENOSPC);  // the first buffer that goes out
    WriteText(f, std::string(200, 'x'));
    // The failed variable is closed now; these must not replace the 101.
    WriteText(f, "more");
    CloseFile(f);
    CheckIO();
  });
  EXPECT_EQ(status, 101);
  EXPECT_EQ(std::count(faults.calls.begin(), faults.calls.end(), "write 128"), 1);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

TEST(Files, AnOperationOnAVariableThatIsNotOpenIs103) {
  FakePlatform platform;
  BlockFile f;
  BindFile(f, "never-created");
  std::uint8_t byte = 0;
  EXPECT_EQ(platform.ExitStatusOf([&] {
    WriteBlock(f, &byte, 1);
    CheckIO();
  }),
            103);
  EXPECT_EQ(platform.ExitStatusOf([&] {
    CloseFile(f);
    CheckIO();
  }),
            103);
}

TEST(Files, TheErrorLineNamesTheCheckThatFoundIt) {
  TempDir dir;
  FakePlatform platform;
  int line = 0;
  // Not inside a test macro, where the compiler gives every line the macro's.
  const auto status = platform.ExitStatusOf([&] {
    BlockFile f;
    BindFile(f, dir / "missing.RAW");
    OpenFile(f, 1);
    line = __LINE__ + 1;
    CheckIO();
  });
  EXPECT_EQ(status, 2);
  char tail[16];
  std::snprintf(tail, sizeof tail, ":%04X.\n", line);
  EXPECT_EQ(platform.stdout_bytes, std::string("Runtime error 002 at 0000") + tail);
}

// The host's errno, given to the first call of a create or of an open, and the number the
// user sees.
// What must be neither read nor replaced as a level: a read-only file, a folder and a named
// pipe under level names, and a plain file where a folder is wanted.
void MakeHostileFolder(TempDir& dir) {
  WriteBytes(dir / "READONLY.RAW", "abc");
  fs::permissions(dir / "READONLY.RAW", fs::perms(0444));
  WriteBytes(dir / "FILE", "");
  fs::create_directory(dir / "DIR.RAW");
  ASSERT_EQ(mkfifo((dir / "PIPE.RAW").c_str(), 0666), 0);
}

TEST(PosixFiles, HostErrorsBecomeTheirNumbers) {
  // clang-format off
  const std::pair<int, int> cases[] = {
      {ENOENT, 3},   {ENOTDIR, 3}, {ELOOP, 3},    {ENAMETOOLONG, 3}, {EMFILE, 4},
      {ENFILE, 4},   {EACCES, 5},  {EPERM, 5},    {EISDIR, 5},       {ETXTBSY, 5},
      {ENOSPC, 101}, {EDQUOT, 101}, {EFBIG, 101}, {EROFS, 150},      {ENXIO, 152},
      {EIO, 162},    {ESTALE, 162}, {ENOMEM, 162},
  };
  // clang-format on
  for (const auto& [error, number] : cases) {
    SCOPED_TRACE(error);
    TempDir dir;
    WriteBytes(dir / "OLD.RAW", "old");
    FakePlatform platform;
    FileFaults faults(platform.files);
    faults.FailCall(3, error);  // lstat access open: the temporary file's
    EXPECT_EQ(SaveBlock(platform, dir / "OLD.RAW", "new"), number);
    EXPECT_EQ(ReadBytes(dir / "OLD.RAW"), "old");
    if (error == ENOENT) continue;  // an open tells a missing file apart (see below)
    FileFaults open_faults(platform.files);
    open_faults.FailCall(1, error);
    std::string read;
    EXPECT_EQ(LoadBlock(platform, dir / "OLD.RAW", read, 3), number);
  }
}

TEST(PosixFiles, OpenRefusesWhatCannotBeReadAndWritten) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeHostileFolder(dir));
  const std::pair<std::string, int> cases[] = {
      {"MISSING.RAW", 2},  {"NODIR/LEVEL.RAW", 3}, {"FILE/LEVEL.RAW", 3},
      {"READONLY.RAW", 5}, {"DIR.RAW", 5},         {"PIPE.RAW", 5},
  };
  const std::size_t descriptors = OpenDescriptors();
  for (const auto& [name, number] : cases) {
    SCOPED_TRACE(name);
    FakePlatform platform;
    std::string read;
    EXPECT_EQ(LoadBlock(platform, dir / name, read, 1), number);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
  EXPECT_EQ(ReadBytes(dir / "READONLY.RAW"), "abc");
}

// What tavro-level reads as a stream: a FIFO once a writer has come, and a descriptor named
// by path from where it stands.
TEST(PosixFiles, WithStreamsAFifoIsReadOnceAWriterHasOpenedIt) {
  TempDir dir;
  const std::string fifo = dir / "PIPE.RAW";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const std::size_t descriptors = OpenDescriptors();
  PosixFiles files;
  files.open_asks_write = false;
  files.read_streams = true;
  auto read_all = [&](const std::string& name, std::string& bytes) {
    int handle = -1;
    if (const std::uint16_t code = files.Open(name, handle)) return code;
    bool stream = false;
    EXPECT_EQ(files.IsStream(handle, stream), 0);
    EXPECT_TRUE(stream);
    bytes.assign(64, '\0');
    std::size_t got = 0;
    const std::uint16_t code =
        files.Read(handle, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}, got);
    bytes.resize(got);
    EXPECT_EQ(files.Close(handle), 0);
    return code;
  };

  // No writer comes: refused once the wait is over, nothing left open.
  files.fifo_writer_wait_ms = 50;
  std::string bytes;
  EXPECT_EQ(read_all(fifo, bytes), kErrorDriveNotReady);
  EXPECT_EQ(OpenDescriptors(), descriptors);

  // A writer that comes late: without the wait, the read would find an end at once.
  files.fifo_writer_wait_ms = 20000;
  std::thread writer([&] {
    // Only while a reader has it open; a reader that has gone leaves the writer to give up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int tries = 0; tries < 100; ++tries) {
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        EXPECT_EQ(write(fd, "late bytes", 10), 10);
        close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  EXPECT_EQ(read_all(fifo, bytes), 0);
  writer.join();
  EXPECT_EQ(bytes, "late bytes");

  // A pipe by its descriptor's name, read from where it stands.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "piped", 5), 5);
  close(ends[1]);
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    EXPECT_EQ(read_all(prefix + std::to_string(ends[0]), bytes), 0);
    EXPECT_EQ(bytes, prefix == "/dev/fd/" ? "piped" : "");
  }
  close(ends[0]);

  // A refusal of the host is what it was.
  files.calls.open = [](const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  EXPECT_EQ(read_all(fifo, bytes), kErrorAccessDenied);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// The super-user may write anything, so the host's verdict alone does not make a file
// read-only for the program; the other half of the rule, for everyone else, is the host
// refusing.
TEST(PosixFiles, AFileTheHostWillNotLetUsWriteIsReadOnlyToo) {
  TempDir dir;
  WriteBytes(dir / "LEVEL.RAW", "old");
  fs::permissions(dir / "LEVEL.RAW", fs::perms(0644));
  {
    FakePlatform platform;
    platform.files.calls.access = [](const char*, int) {
      errno = EACCES;
      return -1;
    };
    EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new"), 5);
  }
  {
    FakePlatform platform;
    platform.files.calls.open = [](const char*, int, mode_t) {
      errno = EACCES;
      return -1;
    };
    std::string read;
    EXPECT_EQ(LoadBlock(platform, dir / "LEVEL.RAW", read, 3), 5);
  }
  EXPECT_EQ(ReadBytes(dir / "LEVEL.RAW"), "old");
}

TEST(PosixFiles, CreateRefusesWhatMustNotBeReplaced) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeHostileFolder(dir));
  const std::pair<std::string, int> cases[] = {
      {"READONLY.RAW", 5},    {"DIR.RAW", 5},        {"PIPE.RAW", 5},
      {"NODIR/LEVEL.RAW", 3}, {"FILE/LEVEL.RAW", 3},
  };
  const auto before = dir.Entries();
  for (const auto& [name, number] : cases) {
    SCOPED_TRACE(name);
    FakePlatform platform;
    EXPECT_EQ(SaveBlock(platform, dir / name, "new"), number);
  }
  EXPECT_EQ(dir.Entries(), before);
  EXPECT_EQ(ReadBytes(dir / "READONLY.RAW"), "abc");
  EXPECT_EQ(ModeOf(dir / "READONLY.RAW"), 0444u);
  EXPECT_TRUE(fs::is_empty(dir / "DIR.RAW"));
  EXPECT_TRUE(fs::is_fifo(dir / "PIPE.RAW"));
}

TEST(PosixFiles, AReplacedFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
  TempDir dir;
  for (const unsigned mode : {0600u, 0640u, 0604u, 0666u, 0200u}) {
    SCOPED_TRACE(mode);
    WriteBytes(dir / "LEVEL.RAW", "old");
    fs::permissions(dir / "LEVEL.RAW", fs::perms(mode));
    FakePlatform platform;
    EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new"), std::nullopt);
    EXPECT_EQ(ModeOf(dir / "LEVEL.RAW"), mode);
    fs::permissions(dir / "LEVEL.RAW", fs::perms(0600));
    EXPECT_EQ(ReadBytes(dir / "LEVEL.RAW"), "new");
  }
  const mode_t previous = umask(027);
  FakePlatform platform;
  EXPECT_EQ(SaveBlock(platform, dir / "NEW.RAW", "new"), std::nullopt);
  umask(previous);
  EXPECT_EQ(ModeOf(dir / "NEW.RAW"), 0640u);
}

// The new contents are never more open to others than the old file, not even while the
// temporary file is written: its mode is looked at from inside the write.
TEST(PosixFiles, TheTemporaryFileHasTheOldFilesModeWhileItIsWritten) {
  TempDir dir;
  const mode_t previous = umask(0);  // nothing masked: the mode is the one asked for
  for (const unsigned mode : {0600u, 0640u, 0604u, 0200u}) {
    SCOPED_TRACE(mode);
    WriteBytes(dir / "LEVEL.RAW", "old");
    fs::permissions(dir / "LEVEL.RAW", fs::perms(mode));
    FakePlatform platform;
    std::vector<unsigned> modes;
    platform.files.calls.write = [&modes, real = platform.files.calls.write](
                                     int fd, const void* bytes, std::size_t count) {
      struct stat st {};
      if (::fstat(fd, &st) == 0) modes.push_back(st.st_mode & 07777);
      return real(fd, bytes, count);
    };
    EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new"), std::nullopt);
    EXPECT_EQ(modes, std::vector<unsigned>{mode});
    fs::permissions(dir / "LEVEL.RAW", fs::perms(0600));
  }
  umask(previous);
}

TEST(PosixFiles, ASymbolicLinkSavesIntoTheFileItNamesAndStays) {
  TempDir dir;
  fs::create_directories(dir / "levels/deep");
  WriteBytes(dir / "levels/deep/real.RAW", "old");
  fs::create_symlink("deep/real.RAW", dir / "levels/link1.RAW");    // relative to its folder
  fs::create_symlink(dir / "levels/link1.RAW", dir / "LEVEL.RAW");  // a chain of two
  fs::create_symlink("levels/deep/later.RAW", dir / "DANGLING.RAW");
  FakePlatform platform;
  EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new"), std::nullopt);
  EXPECT_EQ(SaveBlock(platform, dir / "DANGLING.RAW", "first"), std::nullopt);
  EXPECT_EQ(ReadBytes(dir / "levels/deep/real.RAW"), "new");
  EXPECT_EQ(ReadBytes(dir / "levels/deep/later.RAW"), "first");
  EXPECT_EQ(fs::read_symlink(dir / "LEVEL.RAW"), dir / "levels/link1.RAW");
  EXPECT_EQ(fs::read_symlink(dir / "levels/link1.RAW"), "deep/real.RAW");
  EXPECT_EQ(fs::read_symlink(dir / "DANGLING.RAW"), "levels/deep/later.RAW");
  const std::vector<std::string> deep = {"later.RAW", "real.RAW"};
  std::vector<std::string> seen;
  for (const auto& e : fs::directory_iterator(dir / "levels/deep"))
    seen.push_back(e.path().filename());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, deep);  // no temporary file left behind
  std::string read;
  EXPECT_EQ(LoadBlock(platform, dir / "LEVEL.RAW", read, 3), std::nullopt);
  EXPECT_EQ(read, "new");
}

TEST(PosixFiles, ALinkLoopIsPathNotFound) {
  TempDir dir;
  fs::create_symlink("B.RAW", dir / "A.RAW");
  fs::create_symlink("A.RAW", dir / "B.RAW");
  FakePlatform platform;
  EXPECT_EQ(SaveBlock(platform, dir / "A.RAW", "new"), 3);
  std::string read;
  EXPECT_EQ(LoadBlock(platform, dir / "A.RAW", read, 1), 3);
}

// Every host call of a save over an existing file fails in turn. Up to the rename the old file
// is exactly as it was; after it (the directory sync) the new one is already in place. Either
// way no temporary file and no descriptor is left.
TEST(PosixFiles, AFailureAtAnyCallOfASaveLeavesTheOldFileOrTheWholeNewOne) {
  std::vector<std::string> script;
  {
    TempDir dir;
    WriteBytes(dir / "LEVEL.RAW", "old");
    FakePlatform platform;
    FileFaults faults(platform.files);
    ASSERT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new contents"), std::nullopt);
    script = faults.calls;
  }
  const std::vector<std::string> expected = {"lstat",  "access", "open",  "write 12",
                                             "fchmod", "fsync",  "close", "rename",
                                             "open",   "fsync",  "close"};
  ASSERT_EQ(script, expected);
  const std::size_t rename_at = 8;
  const std::size_t descriptors = OpenDescriptors();
  for (std::size_t k = 1; k <= script.size(); ++k) {
    SCOPED_TRACE(script[k - 1] + " (call " + std::to_string(k) + ")");
    TempDir dir;
    WriteBytes(dir / "LEVEL.RAW", "old");
    FakePlatform platform;
    FileFaults faults(platform.files);
    faults.FailCall(k, EIO);
    EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new contents"), 162);
    EXPECT_EQ(ReadBytes(dir / "LEVEL.RAW"), k <= rename_at ? "old" : "new contents");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"LEVEL.RAW"});
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

TEST(PosixFiles, ADirectoryThatCannotBeSyncedIsNoFailure) {
  TempDir dir;
  FakePlatform platform;
  FileFaults faults(platform.files);
  faults.FailCall(8, EINVAL);  // lstat open write fsync close rename open fsync(directory)
  EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new"), std::nullopt);
  ASSERT_EQ(faults.calls.size(), 9u);
  EXPECT_EQ(faults.calls[7], "fsync");
  EXPECT_EQ(ReadBytes(dir / "LEVEL.RAW"), "new");
}

TEST(PosixFiles, InterruptedAndPartialTransfersAreCompleted) {
  TempDir dir;
  const std::string bytes(300, 'z');
  FakePlatform platform;
  FileFaults faults(platform.files);
  faults.FailCall(3, EINTR);   // lstat open write(interrupted)
  faults.ShortenCall(4, 100);  // write: 100 of 300
  EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", bytes), std::nullopt);
  EXPECT_EQ(ReadBytes(dir / "LEVEL.RAW"), bytes);
  EXPECT_EQ(faults.calls[3], "write 300");
  EXPECT_EQ(faults.calls[4], "write 200");

  FileFaults read_faults(platform.files);
  read_faults.ShortenCall(3, 7);  // open fstat read
  std::string read;
  EXPECT_EQ(LoadBlock(platform, dir / "LEVEL.RAW", read, 300), std::nullopt);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(read_faults.calls[3], "read 293");
}

TEST(PosixFiles, AWriteThatMovesNothingIsADiskFull) {
  TempDir dir;
  FakePlatform platform;
  FileFaults faults(platform.files);
  faults.ShortenCall(3, 0);  // lstat open write
  EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new"), 101);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

TEST(PosixFiles, TemporaryNamesTakenBySomeoneElseAreSkipped) {
  TempDir dir;
  FakePlatform platform;
  FileFaults faults(platform.files);
  faults.FailCall(2, EEXIST);
  faults.FailCall(3, EEXIST);
  EXPECT_EQ(SaveBlock(platform, dir / "LEVEL.RAW", "new"), std::nullopt);
  EXPECT_EQ(ReadBytes(dir / "LEVEL.RAW"), "new");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"LEVEL.RAW"});
}

TEST(PosixFiles, LongNamesAreUsedWhole) {
  TempDir dir;
  const std::string name = std::string(250, 'n') + ".RAW";  // the longest a name may be
  FakePlatform platform;
  EXPECT_EQ(SaveBlock(platform, dir / name, "new"), std::nullopt);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
  std::string read;
  EXPECT_EQ(LoadBlock(platform, dir / name, read, 3), std::nullopt);
  EXPECT_EQ(read, "new");
}

}  // namespace
}  // namespace tavro

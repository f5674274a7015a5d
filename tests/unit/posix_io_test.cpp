// Whole writes through interrupted, partial and stuck calls of write(2), and the temporary
// file of a safe write against files planted at its name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/posix_io.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro {
namespace {

// A write(2) that plays back a script: a count of bytes to take, or -errno to fail with.
struct ScriptedWrite {
  std::vector<ssize_t> script;
  std::string taken;
  std::size_t calls = 0;

  WriteCall Call() {
    return [this](int, const void* bytes, std::size_t count) -> ssize_t {
      const ssize_t step = calls < script.size() ? script[calls] : static_cast<ssize_t>(count);
      ++calls;
      if (step < 0) {
        errno = static_cast<int>(-step);
        return -1;
      }
      const std::size_t n = std::min(count, static_cast<std::size_t>(step));
      taken.append(static_cast<const char*>(bytes), n);
      return static_cast<ssize_t>(n);
    };
  }
};

TEST(WriteWhole, GoesOnAfterInterruptedAndPartialCallsAndStopsAtAFailureOrACallThatTakesNothing) {
  struct Case {
    std::vector<ssize_t> script;
    WriteEnd end;
    std::string taken;
  };
  const Case cases[] = {
      {{}, WriteEnd::kWritten, "abcdef"},
      {{-EINTR, 2, -EINTR, 1}, WriteEnd::kWritten, "abcdef"},
      {{3, -ENOSPC}, WriteEnd::kFailed, "abc"},
      // A call that takes nothing once would take nothing again: stop rather than spin.
      {{2, 0}, WriteEnd::kStuck, "ab"},
  };
  for (const Case& c : cases) {
    ScriptedWrite write;
    write.script = c.script;
    EXPECT_EQ(WriteWhole(1, "abcdef", 6, write.Call()), c.end);
    EXPECT_EQ(write.taken, c.taken);
    if (c.end == WriteEnd::kFailed) {
      EXPECT_EQ(errno, ENOSPC);
    }
  }
}

// Someone who sees the temporary name coming plants a file there first: a hard link to a
// file of the user's, a symbolic link, a pipe. None is opened, truncated or written through;
// the write takes another name, and the temporary names are not the same twice.
TEST(CreateBeside, AFilePlantedAtTheTemporaryNameIsNeverWrittenThrough) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "victim", "precious");
  const std::string target = dir / "L.recovery";
  struct Plant {
    const char* what;
    void (*make)(const std::string& at, const std::string& victim);
  };
  const Plant plants[] = {
      {"hard link",
       [](const std::string& at, const std::string& victim) {
         ASSERT_EQ(link(victim.c_str(), at.c_str()), 0);
       }},
      {"symbolic link",
       [](const std::string& at, const std::string& victim) {
         ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0);
       }},
      {"pipe",
       [](const std::string& at, const std::string&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
  };
  std::vector<std::string> temporaries;
  for (const Plant& plant : plants) {
    SCOPED_TRACE(plant.what);
    FileCalls calls = SystemFileCalls();
    int opens = 0;
    calls.open = [&, real = calls.open](const char* path, int flags, mode_t mode) {
      if (std::string_view(path).ends_with(".tmp")) {  // not the folder, opened to sync it
        if (++opens == 1) plant.make(path, dir / "victim");
        temporaries.push_back(path);
      }
      return real(path, flags, mode);
    };
    NewFile file;
    ASSERT_EQ(CreateBeside(calls, target, 0600, file), 0);
    ASSERT_EQ(opens, 2);
    EXPECT_EQ(file.temporary, temporaries.back());
    ASSERT_TRUE(WriteAll(FdOf(file.fd), "new"));
    const PlaceEnd end = PutInPlace(calls, file, {.how = Placement::kReplace});
    EXPECT_EQ(end.error, 0);
    EXPECT_TRUE(end.in_place);
    EXPECT_EQ(testing::ReadBytes(target), "new");
    EXPECT_EQ(testing::ReadBytes(dir / "victim"), "precious");
    EXPECT_EQ(testing::ModeOf(target) & 0777, 0600u);
    std::filesystem::remove(temporaries[temporaries.size() - 2]);  // the planted file
  }
  std::sort(temporaries.begin(), temporaries.end());
  EXPECT_EQ(std::adjacent_find(temporaries.begin(), temporaries.end()), temporaries.end());
}

}  // namespace
}  // namespace tavro

// Whole writes through interrupted, partial and stuck calls of write(2).

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/posix_io.h"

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

}  // namespace
}  // namespace tavro

/*
 * Loops over a write call until the buffer is used up; WriteAll binds the loop to the system's
 * write.
 */
#include "platform/host/posix_io.h"

#include <cerrno>

#include <unistd.h>

namespace tavro {

WriteEnd WriteWhole(int fd, const void* bytes, std::size_t count, const WriteCall& write) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = write(fd, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return WriteEnd::kFailed;
    }
    if (n == 0) return WriteEnd::kStuck;
    // After 3 of 10 bytes, the next call starts at byte 3 with 7 left.
    next += n;
    count -= static_cast<std::size_t>(n);
  }
  return WriteEnd::kWritten;
}

bool WriteAll(int fd, std::string_view bytes) {
  return WriteWhole(fd, bytes.data(), bytes.size(), ::write) == WriteEnd::kWritten;
}

}  // namespace tavro

#include "posix/posix_io.h"

#include <cerrno>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavro {

namespace {

// How much of the target's name the temporary name repeats, so that it stays a legal name.
constexpr std::size_t kNameKept = 200;
// Temporary names taken by someone else before we give up.
constexpr int kTemporaryAttempts = 100;

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// 16 hex digits no other process can foresee, so that no file can be planted at the name
// beforehand; where the host gives no randomness, the retries below still find a free name.
std::string Unforeseeable() {
  std::uint64_t value = 0;
  try {
    std::random_device device;
    value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    static std::uint64_t made = 0;
    value = (static_cast<std::uint64_t>(::getpid()) << 32) + ++made;
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string digits(16, '0');
  for (char& d : digits) {
    d = kHex[value & 0xF];
    value >>= 4;
  }
  return digits;
}

// Makes the rename or link durable: the new file is already in place.
int SyncFolder(const FileCalls& calls, const std::string& folder) {
  const int fd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  int error = 0;
  // A file system that cannot sync a directory says EINVAL; there is nothing more to do.
  if (calls.fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (calls.close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

FileCalls SystemFileCalls() {
  // clang-format off
  return {
      .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      .write = [](int fd, const void* bytes, std::size_t count) {
        return ::write(fd, bytes, count);
      },
      .read = [](int fd, void* into, std::size_t count) { return ::read(fd, into, count); },
      .fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); },
      .fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
      .fsync = [](int fd) { return ::fsync(fd); },
      .close = [](int fd) { return ::close(fd); },
      .stat = [](const char* path, struct stat* st) { return ::stat(path, st); },
      .lstat = [](const char* path, struct stat* st) { return ::lstat(path, st); },
      .readlink = [](const char* path, char* into, std::size_t size) {
        return ::readlink(path, into, size);
      },
      .access = [](const char* path, int how) { return ::access(path, how); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
      .link = [](const char* from, const char* to) { return ::link(from, to); },
      .unlink = [](const char* path) { return ::unlink(path); },
      .flock = [](int fd, int operation) { return ::flock(fd, operation); },
      .dup = [](int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); },
  };
  // clang-format on
}

WriteEnd WriteWhole(int fd, const void* bytes, std::size_t count, const WriteCall& write) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = write(fd, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return WriteEnd::kFailed;
    }
    if (n == 0) return WriteEnd::kStuck;
    next += n;
    count -= static_cast<std::size_t>(n);
  }
  return WriteEnd::kWritten;
}

bool WriteAll(int fd, std::string_view bytes) {
  return WriteWhole(fd, bytes.data(), bytes.size(), ::write) == WriteEnd::kWritten;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int CreateBeside(const FileCalls& calls, const std::string& target, mode_t mode, NewFile& file) {
  file.target = target;
  file.folder = FolderOf(target);
  const std::string stem = file.folder + "/." + BaseNameOf(target).substr(0, kNameKept) + ".";
  for (int attempt = 1;; ++attempt) {
    file.temporary = stem + Unforeseeable() + ".tmp";
    // Created new or not at all: a file or link someone put at the name is never opened.
    const int fd = calls.open(file.temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      file.fd = fd;
      return 0;
    }
    if (errno != EEXIST || attempt == kTemporaryAttempts) return errno;
  }
}

// Each step runs only when the ones before it went well.
PlaceEnd PutInPlace(const FileCalls& calls, NewFile& file, const Placing& placing) {
  PlaceEnd end;
  const auto step = [&](bool ok) {
    if (!ok && end.error == 0) end.error = errno;
    return end.error == 0;
  };
  bool open = true;  // the descriptor is still ours to close
  if (placing.set_mode) step(calls.fchmod(file.fd, placing.mode) == 0);
  if (end.error == 0) step(calls.fsync(file.fd) == 0);
  if (end.error == 0 && placing.hold_lock) {
    // A file system that keeps no locks (NFS without its lock service, some FUSE ones) still
    // keeps the file; the caller knows its writer another way.
    const int locked = calls.flock(file.fd, LOCK_EX | LOCK_NB);
    step(locked == 0 || errno == ENOLCK || errno == EINVAL || errno == ENOTSUP);
  }
  if (end.error == 0 && !placing.hold_lock) {
    open = false;  // closed even when close reports an error
    step(calls.close(file.fd) == 0);
  }
  if (end.error == 0) {
    if (placing.how == Placement::kReplace) {
      step(calls.rename(file.temporary.c_str(), file.target.c_str()) == 0);
    } else if (calls.link(file.temporary.c_str(), file.target.c_str()) != 0) {
      if (errno == EEXIST)
        end.taken = true;
      else
        step(false);
    }
  }
  end.in_place = end.error == 0 && !end.taken;
  // A claimed name holds the file now; the temporary name goes then, as on any failure.
  if (!end.in_place || placing.how == Placement::kClaim) (void)calls.unlink(file.temporary.c_str());
  if (!end.in_place) {
    if (open) (void)calls.close(file.fd);
    file.fd = -1;
    return end;
  }
  if (!open) file.fd = -1;
  end.error = SyncFolder(calls, file.folder);
  return end;
}

}  // namespace tavro

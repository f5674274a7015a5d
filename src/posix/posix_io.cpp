#include "posix/posix_io.h"

#include <cerrno>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <stdio.h>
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
      .mkdir = [](const char* path, mode_t mode) { return ::mkdir(path, mode); },
      .rmdir = [](const char* path) { return ::rmdir(path); },
      .syncfs = [](int fd) { return ::syncfs(fd); },
      .exchange = [](const char* from, const char* to) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
      },
  };
  // clang-format on
}

void CloseDescriptor(Descriptor d) {
  if (d.fd >= 0) (void)d.calls->close(d.fd);
}

OwnedFd OwnFd(const FileCalls& calls, int fd) {
  return fd < 0 ? OwnedFd() : OwnedFd(Descriptor{&calls, fd});
}

int CloseChecked(OwnedFd& owned) {
  const Descriptor d = owned.release();
  if (d.fd < 0) return 0;
  return d.calls->close(d.fd) == 0 ? 0 : errno;
}

int SyncFolder(const FileCalls& calls, const std::string& folder) {
  OwnedFd fd = OwnFd(calls, calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!fd) return errno;
  int error = 0;
  // A file system that cannot sync a directory says EINVAL; there is nothing more to do.
  if (calls.fsync(FdOf(fd)) != 0 && errno != EINVAL) error = errno;
  if (const int closed = CloseChecked(fd); closed != 0 && error == 0) error = closed;
  return error;
}

std::string TemporaryNameBeside(const std::string& target) {
  return FolderOf(target) + "/." + BaseNameOf(target).substr(0, kNameKept) + "." + Unforeseeable() +
         ".tmp";
}

void Discard(const FileCalls& calls, NewFile& file) {
  file.fd.reset();
  if (!file.temporary.empty()) (void)calls.unlink(file.temporary.c_str());
  file.temporary.clear();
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
  for (int attempt = 1;; ++attempt) {
    file.temporary = TemporaryNameBeside(target);
    // Created new or not at all: a file or link someone put at the name is never opened.
    file.fd = OwnFd(calls, calls.open(file.temporary.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.fd) return 0;
    const int error = errno;
    file.temporary.clear();
    if (error != EEXIST || attempt == kTemporaryAttempts) return error;
  }
}

// Each step runs only when the ones before it went well.
PlaceEnd PutInPlace(const FileCalls& calls, NewFile& file, const Placing& placing) {
  PlaceEnd end;
  const auto step = [&](bool ok) {
    if (!ok && end.error == 0) end.error = errno;
    return end.error == 0;
  };
  const int fd = FdOf(file.fd);
  if (placing.set_mode) step(calls.fchmod(fd, placing.mode) == 0);
  if (end.error == 0) step(calls.fsync(fd) == 0);
  if (end.error == 0 && placing.hold_lock) {
    // A file system that keeps no locks (NFS without its lock service, some FUSE ones) still
    // keeps the file; the caller knows its writer another way.
    const int locked = calls.flock(fd, LOCK_EX | LOCK_NB);
    step(locked == 0 || errno == ENOLCK || errno == EINVAL || errno == ENOTSUP);
  }
  if (end.error == 0 && !placing.hold_lock) {
    errno = CloseChecked(file.fd);
    step(errno == 0);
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
  if (!end.in_place) {
    Discard(calls, file);
    return end;
  }
  // A claimed name holds the file now; its temporary name goes.
  if (placing.how == Placement::kClaim) (void)calls.unlink(file.temporary.c_str());
  file.temporary.clear();
  end.error = SyncFolder(calls, file.folder);
  return end;
}

}  // namespace tavro

#include "posix/posix_files.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "posix/posix_io.h"
#include "posix/posix_outputs.h"

namespace tavro {

namespace {

// What the host's errors mean to the user. Any errno not listed is a general failure.
struct ErrnoNumber {
  int error;
  std::uint16_t number;
};
// clang-format off
constexpr ErrnoNumber kErrnoNumbers[] = {
    {ENOENT, kErrorPathNotFound},  // Open tells a missing file (2) apart itself
    {ENOTDIR, kErrorPathNotFound},
    {ELOOP, kErrorPathNotFound},
    {ENAMETOOLONG, kErrorPathNotFound},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {ETXTBSY, kErrorAccessDenied},
    {EBUSY, kErrorAccessDenied},
    {EEXIST, kErrorAccessDenied},
    {ENOSPC, kErrorShortWrite},
    {EDQUOT, kErrorShortWrite},
    {EFBIG, kErrorShortWrite},
    {EROFS, kErrorWriteProtected},
    {ENXIO, kErrorDriveNotReady},
    {ENODEV, kErrorDriveNotReady},
    {EIO, kErrorGeneralFailure},
};
// clang-format on

// How many links a name may go through, as the kernel allows.
constexpr int kMaxLinks = 40;

}  // namespace

std::uint16_t FileErrorNumber(int error) {
  for (const auto& [e, number] : kErrnoNumbers)
    if (e == error) return number;
  return kErrorGeneralFailure;
}

namespace {

// The descriptor an input's name stands for, or -1.
int InputDescriptorNamed(const std::string& name) {
  return name == "/dev/stdin" ? STDIN_FILENO : DescriptorNamed(name);
}

}  // namespace

std::uint16_t PosixFiles::Create(const std::string& name, int& handle) {
  Replacement r;
  std::string target = name;
  struct stat st {};
  bool exists = false;
  if (const std::uint16_t code = ResolveLinks(target, st, exists)) return code;
  r.file.target = target;
  if (exists) {
    if (const std::uint16_t code = CheckWritable(target, st)) return code;
    r.keep_mode = true;
    r.mode = st.st_mode & 0777;  // not set-id bits: the new file may have another owner
  }
  // Never more open to others than the old file, even while it is being written.
  if (const int error = CreateBeside(calls, r.file.target, r.keep_mode ? r.mode : 0666, r.file))
    return Failed(error);
  handle = FdOf(r.file.fd);
  replacements_[handle] = std::move(r);
  return 0;
}

std::uint16_t PosixFiles::Open(const std::string& name, int& handle) {
  if (const int fd = InputDescriptorNamed(name); read_streams && fd >= 0)
    return CopyDescriptor(fd, handle);
  // Without O_NONBLOCK, opening a pipe that no one writes to would wait for a writer for
  // ever, before the check below could refuse it; an ordinary file does not notice the flag.
  const int access = open_asks_write ? O_RDWR : O_RDONLY;
  OwnedFd fd =
      OwnFd(calls, calls.open(name.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0));
  if (!fd) {
    if (errno != ENOENT) return Failed(errno);
    // The file is missing (2) when its directory is there, else the path is (3).
    struct stat dir {};
    const bool directory_there =
        calls.stat(FolderOf(name).c_str(), &dir) == 0 && S_ISDIR(dir.st_mode);
    reason_ = std::strerror(ENOENT);
    return directory_there ? kErrorFileNotFound : kErrorPathNotFound;
  }
  struct stat st {};
  std::uint16_t code = 0;
  if (calls.fstat(FdOf(fd), &st) != 0) {
    code = Failed(errno);
  } else if (read_streams && S_ISFIFO(st.st_mode)) {
    code = AwaitWriter(FdOf(fd));
  } else if (!S_ISREG(st.st_mode)) {
    code = Refused(kErrorAccessDenied, "not an ordinary file");
  } else if (open_asks_write && (st.st_mode & 0222) == 0) {
    code = Refused(kErrorAccessDenied, "the file may not be written");
  }
  // Nothing was read from a refused file: the refusal is what counts, not its close.
  if (code != 0) return code;
  handle = fd.release().fd;
  return 0;
}

std::uint16_t PosixFiles::Write(int handle, std::span<const std::uint8_t> bytes) {
  const WriteEnd end = WriteWhole(handle, bytes.data(), bytes.size(), calls.write);
  if (end == WriteEnd::kFailed) return Failed(errno);
  return end == WriteEnd::kStuck ? Refused(kErrorShortWrite, std::strerror(ENOSPC)) : 0;
}

std::uint16_t PosixFiles::Read(int handle, std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  while (got < into.size()) {
    const ssize_t n = calls.read(handle, into.data() + got, into.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(errno);
    }
    if (n == 0) break;  // the end of the file
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

std::uint16_t PosixFiles::Size(int handle, std::uint64_t& size) {
  struct stat st {};
  if (calls.fstat(handle, &st) != 0) return Failed(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

std::uint16_t PosixFiles::IsStream(int handle, bool& stream) {
  struct stat st {};
  if (calls.fstat(handle, &st) != 0) return Failed(errno);
  stream = !S_ISREG(st.st_mode);
  return 0;
}

std::uint16_t PosixFiles::Close(int handle) {
  const auto it = replacements_.find(handle);
  if (it == replacements_.end()) return calls.close(handle) == 0 ? 0 : Failed(errno);
  Replacement r = std::move(it->second);
  replacements_.erase(it);
  // Unlike DOS: [safe-save] the new file reaches the disk whole before it takes the old
  // one's name; until the rename the old file is untouched, and on any failure the temporary
  // file goes.
  const PlaceEnd end = PutInPlace(
      calls, r.file, {.how = Placement::kReplace, .set_mode = r.keep_mode, .mode = r.mode});
  return end.error == 0 ? 0 : Failed(end.error);
}

void PosixFiles::Abandon(int handle) {
  const auto it = replacements_.find(handle);
  if (it == replacements_.end()) {
    // The failure being reported is the one that led here; the close can only add to it.
    (void)calls.close(handle);
    return;
  }
  Discard(calls, it->second.file);
  replacements_.erase(it);
}

// Follows `path` through symbolic links to the file they finally name, which need not exist
// yet; `st` is its status when it does.
std::uint16_t PosixFiles::ResolveLinks(std::string& path, struct stat& st, bool& exists) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (calls.lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return Failed(errno);
      exists = false;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return 0;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = calls.readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return Failed(errno);
    if (static_cast<std::size_t>(n) == link.size()) return Failed(ENAMETOOLONG);
    link.resize(static_cast<std::size_t>(n));
    path = !link.empty() && link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  return Failed(ELOOP);
}

// Unlike DOS: [read-only] only an ordinary file that may be written is replaced. The mode
// bits are looked at as well as the host's verdict, because the host lets the super-user
// write anything.
std::uint16_t PosixFiles::CheckWritable(const std::string& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return Refused(kErrorAccessDenied, "not an ordinary file");
  if (calls.access(path.c_str(), W_OK) != 0) return Failed(errno);
  if ((st.st_mode & 0222) == 0) return Refused(kErrorAccessDenied, "the file may not be written");
  return 0;
}

std::uint16_t PosixFiles::CopyDescriptor(int fd, int& handle) {
  const int copy = calls.dup(fd);
  if (copy < 0) return Failed(errno);
  handle = copy;
  return 0;
}

std::uint16_t PosixFiles::AwaitWriter(int fd) {
  // A FIFO opened for reading without waiting reports neither data nor its end until a
  // writer has come, and a read before then finds an end that is none: the writer that the
  // shell starts beside the tool may simply not have opened it yet.
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, fifo_writer_wait_ms);
    if (ready > 0) break;
    if (ready == 0) return Refused(kErrorDriveNotReady, "no process opened the FIFO for writing");
    if (errno != EINTR) return Failed(errno);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Failed(errno);
  return 0;
}

std::uint16_t PosixFiles::Failed(int error) {
  reason_ = std::strerror(error);
  return FileErrorNumber(error);
}

std::uint16_t PosixFiles::Refused(std::uint16_t code, const char* reason) {
  reason_ = reason;
  return code;
}

}  // namespace tavro

#include "platform/host/posix_files.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

#include "platform/host/posix_io.h"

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

// The number a failed host call with this errno stands for.
std::uint16_t FileErrorNumber(int error) {
  for (const auto& [e, number] : kErrnoNumbers)
    if (e == error) return number;
  return kErrorGeneralFailure;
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
    return FileErrorNumber(error);
  handle = r.file.fd;
  replacements_[handle] = std::move(r);
  return 0;
}

std::uint16_t PosixFiles::Open(const std::string& name, int& handle) {
  // Without O_NONBLOCK, opening a pipe that no one writes to would wait for a writer for
  // ever, before the check below could refuse it; an ordinary file does not notice the flag.
  const int access = open_asks_write ? O_RDWR : O_RDONLY;
  const int fd = calls.open(name.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno != ENOENT) return FileErrorNumber(errno);
    // The file is missing (2) when its directory is there, else the path is (3).
    struct stat dir {};
    const bool directory_there =
        calls.stat(FolderOf(name).c_str(), &dir) == 0 && S_ISDIR(dir.st_mode);
    return directory_there ? kErrorFileNotFound : kErrorPathNotFound;
  }
  struct stat st {};
  std::uint16_t code = 0;
  if (calls.fstat(fd, &st) != 0) {
    code = FileErrorNumber(errno);
  } else if (!S_ISREG(st.st_mode) || (open_asks_write && (st.st_mode & 0222) == 0)) {
    code = kErrorAccessDenied;
  }
  if (code != 0) {
    (void)calls.close(fd);  // nothing was read; the refusal is what counts
    return code;
  }
  handle = fd;
  return 0;
}

std::uint16_t PosixFiles::Write(int handle, std::span<const std::uint8_t> bytes) {
  const WriteEnd end = WriteWhole(handle, bytes.data(), bytes.size(), calls.write);
  if (end == WriteEnd::kFailed) return FileErrorNumber(errno);
  return end == WriteEnd::kStuck ? kErrorShortWrite : 0;
}

std::uint16_t PosixFiles::Read(int handle, std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  while (got < into.size()) {
    const ssize_t n = calls.read(handle, into.data() + got, into.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileErrorNumber(errno);
    }
    if (n == 0) break;  // the end of the file
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

std::uint16_t PosixFiles::Size(int handle, std::uint64_t& size) {
  struct stat st {};
  if (calls.fstat(handle, &st) != 0) return FileErrorNumber(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

std::uint16_t PosixFiles::Close(int handle) {
  const auto it = replacements_.find(handle);
  if (it == replacements_.end()) return calls.close(handle) == 0 ? 0 : FileErrorNumber(errno);
  Replacement r = std::move(it->second);
  replacements_.erase(it);
  // Unlike DOS: [safe-save] the new file reaches the disk whole before it takes the old
  // one's name; until the rename the old file is untouched, and on any failure the temporary
  // file goes.
  const PlaceEnd end = PutInPlace(
      calls, r.file, {.how = Placement::kReplace, .set_mode = r.keep_mode, .mode = r.mode});
  last_close_in_place = end.error != 0 && end.in_place;
  return end.error == 0 ? 0 : FileErrorNumber(end.error);
}

void PosixFiles::Abandon(int handle) {
  // The failure being reported is the one that led here; these can only add to it.
  (void)calls.close(handle);
  const auto it = replacements_.find(handle);
  if (it == replacements_.end()) return;
  (void)calls.unlink(it->second.file.temporary.c_str());
  replacements_.erase(it);
}

// Follows `path` through symbolic links to the file they finally name, which need not exist
// yet; `st` is its status when it does.
std::uint16_t PosixFiles::ResolveLinks(std::string& path, struct stat& st, bool& exists) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (calls.lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return FileErrorNumber(errno);
      exists = false;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return 0;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = calls.readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return FileErrorNumber(errno);
    if (static_cast<std::size_t>(n) == link.size()) return FileErrorNumber(ENAMETOOLONG);
    link.resize(static_cast<std::size_t>(n));
    path = !link.empty() && link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  return FileErrorNumber(ELOOP);
}

// Unlike DOS: [read-only] only an ordinary file that may be written is replaced. The mode
// bits are looked at as well as the host's verdict, because the host lets the super-user
// write anything.
std::uint16_t PosixFiles::CheckWritable(const std::string& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;
  if (calls.access(path.c_str(), W_OK) != 0) return FileErrorNumber(errno);
  if ((st.st_mode & 0222) == 0) return kErrorAccessDenied;
  return 0;
}

}  // namespace tavro

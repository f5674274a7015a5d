#pragma once
// Writing to a file descriptor, whole, through interrupted and partial writes; and the one
// safe way a whole file is written: under a new temporary name beside its target, flushed to
// the disk, then put in its place by a rename (or a link, to claim a name no one has), and
// the folder synced so that the rename survives a power cut too.
//
// Every host call goes through a FileCalls, so that tests can make any one of them fail.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/owner.h"

namespace tavro {

// The host calls the file layer makes, with the meaning and results of the POSIX calls of
// the same names (-1 and errno on failure).
struct FileCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, const void* bytes, std::size_t count)> write;
  std::function<ssize_t(int fd, void* into, std::size_t count)> read;
  std::function<int(int fd, struct stat* st)> fstat;
  std::function<int(int fd, mode_t mode)> fchmod;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> close;
  std::function<int(const char* path, struct stat* st)> stat;
  std::function<int(const char* path, struct stat* st)> lstat;
  std::function<ssize_t(const char* path, char* into, std::size_t size)> readlink;
  std::function<int(const char* path, int how)> access;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* from, const char* to)> link;
  std::function<int(const char* path)> unlink;
  std::function<int(int fd, int operation)> flock;
  std::function<int(int fd)> dup;  // F_DUPFD_CLOEXEC
  std::function<int(const char* path, mode_t mode)> mkdir;
  std::function<int(const char* path)> rmdir;
  std::function<int(int fd)> syncfs;
  // renameat2's RENAME_EXCHANGE: both names stay, each naming what the other did.
  std::function<int(const char* from, const char* to)> exchange;
};

// The real system calls.
FileCalls SystemFileCalls();

// A descriptor with the calls that opened it, so that its close goes through them too.
struct Descriptor {
  const FileCalls* calls = nullptr;
  int fd = -1;
  bool operator==(const Descriptor&) const = default;
};
// Closes it, the result unused: where a failed close matters, CloseChecked says so first.
void CloseDescriptor(Descriptor d);
using OwnedFd = OwnedValue<Descriptor, CloseDescriptor, Descriptor{}>;

// Holds `fd` (none when it is negative), to be closed through `calls`.
OwnedFd OwnFd(const FileCalls& calls, int fd);
inline int FdOf(const OwnedFd& owned) { return owned ? owned.get().fd : -1; }
// Closes the descriptor now: 0, or the errno of a failed close (the descriptor is gone all
// the same, as on Linux).
int CloseChecked(OwnedFd& owned);

// A call with the meaning and results of write(2).
using WriteCall = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;

enum class WriteEnd {
  kWritten,  // every byte
  kFailed,   // a call failed; errno says why
  kStuck,    // a call took no byte, so another would take none either
};

// Writes every byte through `write`, again after an interrupted call and after a partial one.
WriteEnd WriteWhole(int fd, const void* bytes, std::size_t count, const WriteCall& write);

// False when the descriptor refuses the bytes (a closed terminal, a full disk).
bool WriteAll(int fd, std::string_view bytes);

// A file being written under a temporary name, to be put in place of `target`.
struct NewFile {
  OwnedFd fd;
  std::string temporary;
  std::string target;
  std::string folder;
};

// Creates the temporary file for `target` in the target's folder: a new file (never one
// that is there already, nor through a link), with `mode`, under a name no other process
// can foresee. 0, or the errno of the failure.
int CreateBeside(const FileCalls& calls, const std::string& target, mode_t mode, NewFile& file);

enum class Placement {
  kReplace,  // renamed over whatever has the target's name
  kClaim,    // linked under the target's name only where no file has it yet
};

struct PlaceEnd {
  int error = 0;          // errno of the first failure; 0 when the file is in place and durable
  bool in_place = false;  // the target now names the new file (error: its folder's sync failed)
  bool taken = false;     // kClaim found the name taken; nothing was put in place
};

struct Placing {
  Placement how = Placement::kReplace;
  bool set_mode = false;  // give the file `mode` before it is flushed
  mode_t mode = 0;
  // Take an exclusive lock on the file before it is put in place, and keep its descriptor
  // (so the lock) open for the caller; else the descriptor is closed before the rename. Where
  // the file system keeps no locks (ENOLCK, EINVAL, ENOTSUP) the file is put in place unlocked.
  bool hold_lock = false;
};

// Flushes the file to the disk, puts it in place as `placing` says and syncs its folder. On
// any failure before the file is in place, or a taken name, the file is discarded.
PlaceEnd PutInPlace(const FileCalls& calls, NewFile& file, const Placing& placing);

// Gives up a file that is not in place: its descriptor is closed and its temporary name
// removed, whatever fails on the way (the failure being reported is the one that led here).
void Discard(const FileCalls& calls, NewFile& file);

// Makes a rename or link in `folder` durable. 0, or the errno of the failure.
int SyncFolder(const FileCalls& calls, const std::string& folder);

// A name for a new file or folder beside `target` that no other process can foresee:
// ".NAME.XXXXXXXXXXXXXXXX.tmp" in the target's folder.
std::string TemporaryNameBeside(const std::string& target);

// The folder a path is in: "." for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace tavro

#pragma once
// Files on a POSIX host, saved safely: a created file is written under a temporary name in
// the target's directory and only put in its place (flushed to the disk, given the old
// file's permission bits, renamed over it, the directory synced) when it is closed. A name
// that is a symbolic link saves into the file the link points to, and the link stays.
//
// A file that cannot be written is refused with 5 on create and on open (which asks for
// write access): one the host would not let us write, and one with no write permission bit
// at all, which the super-user could otherwise overwrite. Only ordinary files are read or
// replaced; a directory, device or pipe under the name is refused with 5 too.
//
// Every host call goes through `calls`, so that tests can make any one of them fail.

#include <map>
#include <string>

#include <sys/stat.h>

#include "platform/files.h"
#include "posix/posix_io.h"

namespace tavro {

// The editor's error number for a failed host call with this errno: any errno not listed
// is a general failure.
std::uint16_t FileErrorNumber(int error);

class PosixFiles final : public FileHost {
 public:
  std::uint16_t Create(const std::string& name, int& handle) override;
  std::uint16_t Open(const std::string& name, int& handle) override;
  std::uint16_t Write(int handle, std::span<const std::uint8_t> bytes) override;
  std::uint16_t Read(int handle, std::span<std::uint8_t> into, std::size_t& got) override;
  std::uint16_t Close(int handle) override;
  void Abandon(int handle) override;
  std::string FailureReason() const override { return reason_; }
  // The length of the open file, for telling the user how long a file is without reading it.
  std::uint16_t Size(int handle, std::uint64_t& size);
  // Whether the open file is a stream (a pipe, a socket, a terminal), whose length is known
  // only once it has been read to its end; an error number when that cannot be told.
  std::uint16_t IsStream(int handle, bool& stream);

  FileCalls calls = SystemFileCalls();
  // Open asks for write access too, as the editor's load always has, so that a read-only
  // level cannot be opened. tavro-level only reads the levels it opens and turns this off.
  bool open_asks_write = true;
  // Open reads a stream too: a FIFO, and a descriptor named as /dev/stdin, /dev/fd/N or
  // /proc/self/fd/N, read through a copy from where it stands, as standard input is read.
  // tavro-level turns this on, for `diff <(git show REV:L.RAW) L.RAW`.
  bool read_streams = false;
  // How long Open waits for a process to open a FIFO for writing before it refuses the FIFO
  // with "device not ready"; once one has, reads wait for as long as it keeps the FIFO open.
  int fifo_writer_wait_ms = 10000;

 private:
  // A file being created: where it is written, and where it goes at close.
  struct Replacement {
    NewFile file;
    bool keep_mode = false;  // the target exists: the new file gets its permission bits
    mode_t mode = 0;
  };

  std::uint16_t ResolveLinks(std::string& path, struct stat& st, bool& exists);
  std::uint16_t CheckWritable(const std::string& path, const struct stat& st);
  // The number of a failed host call, its reason kept for FailureReason.
  std::uint16_t Failed(int error);
  // A refusal of our own, with its reason.
  std::uint16_t Refused(std::uint16_t code, const char* reason);
  // A copy of one of the process's descriptors, read from where it stands.
  std::uint16_t CopyDescriptor(int fd, int& handle);
  // Waits for a writer of the FIFO opened without waiting as `fd`, then makes reads wait.
  std::uint16_t AwaitWriter(int fd);

  std::map<int, Replacement> replacements_;  // by handle; the handle is the descriptor
  std::string reason_;
};

}  // namespace tavro

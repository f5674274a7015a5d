#pragma once
// Fault injection into the host file layer: records every host call made through a set of
// FileCalls (a PosixFiles's, a PosixRecovery's) and makes a chosen one fail with a chosen
// errno, or move fewer bytes than asked for.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "posix/posix_files.h"
#include "posix/posix_io.h"

namespace tavro::testing {

class FileFaults {
 public:
  // Takes over the calls until destroyed.
  explicit FileFaults(FileCalls& taken);
  explicit FileFaults(PosixFiles& files) : FileFaults(files.calls) {}
  ~FileFaults();
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  // Call number n (counted from 1 since this object was made) fails with `error` and does
  // nothing else; but a failing close still closes, as on Linux.
  void FailCall(std::size_t n, int error);
  // Call number n, a read or a write, moves at most `bytes` bytes.
  void ShortenCall(std::size_t n, std::size_t bytes);
  // Call number n, an fstat, tells this size instead of the file's own, as if the file had
  // grown or shrunk between the fstat and what is read.
  void TellSize(std::size_t n, off_t size);

  // Every call so far, in order: the call's name ("open", "fsync", "rename", ...), for a
  // read or write followed by a blank and the number of bytes asked for ("write 440").
  std::vector<std::string> calls;

 private:
  struct Fault {
    int error = 0;                                     // 0: the call goes ahead
    std::size_t limit = static_cast<std::size_t>(-1);  // at most this many bytes
    std::optional<off_t> size;                         // fstat's, instead of the file's
  };
  // Records the call and returns what to do with it.
  Fault Record(std::string call);
  template <typename R, typename... A>
  void Wrap(std::function<R(A...)>& call, const char* name);

  FileCalls& calls_;
  FileCalls saved_;
  std::map<std::size_t, Fault> faults_;
};

}  // namespace tavro::testing

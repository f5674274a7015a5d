#pragma once
// One file the tool writes, through the one safe write of the POSIX layer: under a new
// temporary name beside its target, flushed, then renamed over it and its folder synced, so
// that the old file stays whole until the new one is. A link on the way to it is followed
// only when it is the user's own; any other is refused, naming it and its owner, before
// anything is written. What is no ordinary file (a device, a pipe, a terminal, or a
// descriptor named as /dev/stdout, /dev/fd/N) cannot be replaced, only written: the bytes go
// straight into it.
//
// Every failure is a ToolError naming the file.

#include <string>
#include <string_view>

#include <sys/types.h>

#include "posix/posix_io.h"
#include "posix/posix_outputs.h"

namespace tavro::level_tool {

// Where `name` comes to for this user; a link that is not the user's own is a ToolError.
// `error` is the errno of a failed call, for the caller to report or leave to the write.
OutputPlace FindOutputPlace(const FileCalls& calls, const std::string& name, int& error);

// A device, pipe, terminal or descriptor: bytes written to it go into it at once, and
// nothing can be put in its place or beside it.
bool IsWrittenInPlace(const OutputPlace& place);

class OutputFile {
 public:
  OutputFile(const FileCalls& calls, std::string name);
  // Without Place, a new file is thrown away and the old one stays.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  // Puts the file in place. When only its folder's sync fails, the file is in place all the
  // same (`in_place`) and the ToolError says so.
  void Place();

  const std::string& name() const { return name_; }
  // The file the bytes go to: links followed, "." and ".." taken away.
  const std::string& target() const { return place_.path; }
  // Whether a file was there before; only a new one may be taken back.
  bool existed() const { return place_.exists || IsWrittenInPlace(place_); }
  bool in_place() const { return in_place_; }

 private:
  [[noreturn]] void Failed(int error) const;

  const FileCalls& calls_;
  std::string name_;
  OutputPlace place_;
  NewFile file_;    // an ordinary file, under its temporary name
  OwnedFd direct_;  // a file written in place
  bool keep_mode_ = false;
  mode_t mode_ = 0;
  bool in_place_ = false;
};

}  // namespace tavro::level_tool

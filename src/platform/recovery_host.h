#pragma once
// What the editor needs of the host to keep a recovery copy of the level while it is being
// edited: a folder for the copies, whole-file writes that put a file in place at once, and
// whether the editor that keeps a copy still runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The folder that holds the copies.
struct RecoveryFolder {
  enum class State : std::uint8_t { kOff, kReady, kFailed };
  State state = State::kOff;
  std::string path;     // when ready, or the folder that failed
  std::string problem;  // why it failed, for the user
};

enum class WriteOutcome : std::uint8_t { kWritten, kTaken, kFailed };

// What tells one process from any other: the boot it runs in, and when in that boot it
// started. A pid alone is given again to later processes, and means nothing after a reboot.
struct ProcessStart {
  std::string boot;        // the boot's id
  std::int64_t ticks = 0;  // since the boot, in the host's clock ticks
};

// A file of the folder, as read for a recovery copy.
struct CopyFile {
  enum class State : std::uint8_t {
    kRead,     // bytes holds it whole
    kGone,     // no file of that name any more
    kSkipped,  // not a file to read a copy from; problem says why
  };
  State state = State::kGone;
  std::string bytes;
  bool in_use = false;  // an editor that still runs holds its lock
  std::string problem;
};

class RecoveryHost {
 public:
  virtual ~RecoveryHost() = default;
  // The folder, made if it is missing; off when the user has turned copies off.
  virtual RecoveryFolder Folder() = 0;
  // The name as an absolute path: what tells one level from another of the same name.
  virtual std::string AbsolutePath(std::string_view name) = 0;
  // The names (not paths) of the files in `folder`.
  virtual std::vector<std::string> FileNames(const std::string& folder) = 0;
  // The file, when it is an ordinary file of the user's own of at most `limit` bytes; a file
  // of any other kind is never waited for nor read past the limit.
  virtual CopyFile ReadCopy(const std::string& path, std::size_t limit) = 0;
  // Puts `bytes` in place under `path` at once: a reader sees the old file or the new one,
  // never a part. With `claim`, only where no file of that name is yet (kTaken otherwise),
  // so that two processes can never take one name. `problem` says why it failed. The copy
  // written last is locked (see ReadCopy) until it is removed or this process ends, where the
  // file system keeps locks; where it keeps none, the copy is written all the same.
  virtual WriteOutcome WriteFile(const std::string& path, std::string_view bytes, bool claim,
                                 std::string& problem) = 0;
  // True when the file is gone afterwards.
  virtual bool RemoveFile(const std::string& path, std::string& problem) = 0;
  virtual std::int64_t ProcessId() = 0;
  // When the process `pid` runs now, its start; nothing when it does not run, or when the
  // host cannot tell.
  virtual std::optional<ProcessStart> StartOf(std::int64_t pid) = 0;
  // Seconds since 1970.
  virtual std::int64_t Now() = 0;
  // A line for the user on standard error, newline included.
  virtual void WriteStderr(std::string_view text) = 0;
  // The line the host writes on standard error if a signal ends the program before it can
  // run any code of its own; empty for none.
  virtual void SetSignalNote(std::string_view text) = 0;
};

}  // namespace tavro

#pragma once
// Runs a program in a child process and collects what it printed and how it ended.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavro::testing {

struct ProcessResult {
  int status = -1;         // exit status, or -1 when a signal ended it
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // still running at the time limit, and so killed
  std::string out;         // standard output
  std::string err;         // standard error
};

// Where the child's standard output goes.
enum class Stdout {
  kCaptured,  // a pipe the runner reads: ProcessResult::out
  kClosed,    // no descriptor 1 at all
  kDevFull,   // /dev/full: every write fails with ENOSPC
  kDeadPipe,  // a pipe whose reading end is closed before the child starts
};

struct ProcessOptions {
  Stdout stdout_to = Stdout::kCaptured;
  std::string cwd;                                        // empty: the test's own
  std::map<std::string, std::optional<std::string>> env;  // set, or unset when empty
  double timeout_seconds = 20;                            // then SIGKILL, reported as a signal
};

// Unless options.env names XDG_STATE_HOME and XDG_CACHE_HOME, the program gets new empty
// ones of its own.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// A new empty directory under the system's temporary directory, removed with its contents
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Entries() const;  // names in the directory, sorted

 private:
  std::string path_;
};

}  // namespace tavro::testing

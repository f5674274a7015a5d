#pragma once
// Runs a program in a child process and collects what it printed and how it ended.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavro::testing {

struct ProcessResult {
  int status = -1;     // exit status, or -1 when a signal ended it
  int signal = 0;      // the signal that ended it, if any
  std::string out;     // standard output
  std::string err;     // standard error
};

struct ProcessOptions {
  std::string cwd;                                      // empty: the test's own
  std::map<std::string, std::optional<std::string>> env;  // set, or unset when empty
  double timeout_seconds = 20;                          // then SIGKILL, reported as a signal
};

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

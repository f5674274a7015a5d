#pragma once
// How the tool's fuzz targets run tavro-level: in the process, its output caught, in a folder
// of their own.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "tool/commands.h"

namespace tavro::fuzz {

struct Result {
  int status;
  std::string out;
  std::string err;
};

inline Result Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const bool out_is_terminal = false;  // a string stream takes binary output too
  const int status = level_tool::RunTool(args, out, err, out_is_terminal);
  return {status, out.str(), err.str()};
}

// A directory on a memory file system where there is one: every output is synced to the
// disk, and a real disk would make each input take milliseconds.
inline const testing::TempDir& Dir() {
  static const testing::TempDir dir = [] {
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    return testing::TempDir();
  }();
  return dir;
}

}  // namespace tavro::fuzz

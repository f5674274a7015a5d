#pragma once
// The tavro-level program, run as a child process in a directory of the test's.

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace tavro::testing {

inline ProcessResult RunLevelTool(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv = {TAVRO_LEVEL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessOptions options;
  options.cwd = cwd;
  options.env["DISPLAY"] = std::nullopt;  // the tool must need no display
  return RunProcess(argv, options);
}

// A git run in `dir` that sees no settings of the user's or the system's, with tavro-level
// first on its PATH, as a level's history would use it.
inline ProcessOptions GitWithTool(const std::string& dir) {
  ProcessOptions options;
  options.cwd = dir;
  options.env["HOME"] = dir;
  options.env["GIT_CONFIG_NOSYSTEM"] = "1";
  options.env["PATH"] =
      std::filesystem::path(TAVRO_LEVEL_BINARY).parent_path().string() + ":/usr/bin:/bin";
  return options;
}

}  // namespace tavro::testing

#pragma once
// The tavro-level program, run as a child process in a directory of the test's.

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

}  // namespace tavro::testing

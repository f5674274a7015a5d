#pragma once
// tavro-level recover: the editor's recovery copies, listed, restored or thrown away.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tool/command_run.h"

namespace tavro::level_tool {

// The command, with the tool's platform installed; its exit status. Its failures are thrown
// as ToolError or UsageError.
int Recover(const Run& run);
std::string_view RecoverHelp();

}  // namespace tavro::level_tool

#pragma once
// tavro-level recover: the editor's recovery copies, listed, restored or thrown away.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tool/cli.h"

namespace tavro::level_tool {

// The command on its command line, with the tool's platform installed; its exit status. Its
// failures are thrown as ToolError or UsageError.
int Recover(const CommandLine& line, std::ostream& out);
std::string_view RecoverHelp();

}  // namespace tavro::level_tool

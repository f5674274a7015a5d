#pragma once
// tavro-level recover: the editor's recovery copies, listed, restored or thrown away.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::level_tool {

// The command on its arguments (those after "recover"); its exit status. Its failures are
// thrown as ToolError or UsageError.
int Recover(const std::vector<std::string>& args, std::ostream& out);
std::string_view RecoverHelp();

}  // namespace tavro::level_tool

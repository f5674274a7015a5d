#pragma once
// tavro-level: the commands and their dispatch.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::level_tool {

// Runs the tool on its arguments (the program's name not included), writing its output to
// `out` and its errors to `err`; returns the exit status: 0 success, 1 findings of check,
// 2 a usage or file error. The tool's platform is installed for the run. Binary output is
// refused on standard output when `out_is_terminal`. Work on many files shows its progress
// on `progress`, standard error when it is a terminal; none when null.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            bool out_is_terminal, std::ostream* progress = nullptr);

// The commands' names, in the order the help lists them.
std::vector<std::string_view> CommandNames();

}  // namespace tavro::level_tool

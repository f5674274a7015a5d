#pragma once
// What tavro-level --help and COMMAND --help print: complete enough to be the manual.

#include <string_view>

namespace tavro::level_tool {

std::string_view ToolHelp();
std::string_view VersionText();
// The help of a command, or empty for a name that is no command.
std::string_view CommandHelp(std::string_view command);

}  // namespace tavro::level_tool

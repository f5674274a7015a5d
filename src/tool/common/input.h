#pragma once
// Where the tool's levels and maps come from: files, or standard input for "-". A level input
// is exactly 450 bytes; anything else is refused before a byte of it reaches the model.

#include <cstddef>
#include <string>
#include <string_view>

#include "tool/common/tool_platform.h"

namespace tavro::level_tool {

// "-" as an input is standard input, as an output standard output. Standard input is read
// within the bounds of a map (bounded_input.h), whatever it holds.
inline constexpr std::string_view kStandardStream = "-";

// An input's or output's name in messages and text output, escaped (ShownText) so that no
// name can reach a terminal as anything but text.
std::string ShownInput(std::string_view name);
std::string ShownOutput(std::string_view name);
// An input's name as it is, for output that escapes it in its own way (JSON).
std::string InputName(std::string_view name);

// The 450 bytes of the level file `name`, or a ToolError that names it.
std::string ReadLevelInput(const std::string& name, ToolFiles& files);
// The map or tile set `name`, within the bounds of ReadMapInput.
std::string ReadMapOrStandardInput(const std::string& name);
// A level as text, within the same bounds.
std::string ReadTextInput(const std::string& name);

// The level file's 450 bytes into the model, and back.
void PutLevel(std::string_view bytes);
std::string LevelBytes();

}  // namespace tavro::level_tool

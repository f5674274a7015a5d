#pragma once
// Where the tool's levels and maps come from: files, or standard input for "-". A level input
// is exactly 450 bytes; anything else is refused before a byte of it reaches the model.

#include <cstddef>
#include <string>
#include <string_view>

#include "tool/tool_platform.h"

namespace tavro::level_tool {

// "-" as an input is standard input, as an output standard output.
inline constexpr std::string_view kStandardStream = "-";
// Standard input is read only up to this, far above any level or map.
inline constexpr std::size_t kInputLimit = std::size_t{16} << 20;

// An input's or output's name in messages.
std::string ShownInput(std::string_view name);
std::string ShownOutput(std::string_view name);

// The 450 bytes of the level file `name`, or a ToolError that names it.
std::string ReadLevelInput(const std::string& name, ToolFiles& files);
// All of the file `name` (a map, a level as text).
std::string ReadWholeInput(const std::string& name);

// The level file's 450 bytes into the model, and back.
void PutLevel(std::string_view bytes);
std::string LevelBytes();

}  // namespace tavro::level_tool

#pragma once
// Tiled's JSON map format for the maps of tiled_map.h; tile layer data is an array of
// numbers.

#include <string>
#include <string_view>

#include "tool/tiled_map.h"

namespace tavro::level_tool {

std::string WriteTiledJson(const TiledMap& map);
// A ToolError when the text is not a JSON map.
TiledMap ReadTiledJson(std::string_view text);

}  // namespace tavro::level_tool

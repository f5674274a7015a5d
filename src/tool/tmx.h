#pragma once
// Tiled's XML map format, TMX, for the maps of tiled_map.h. Tile layers are written as CSV;
// reading takes CSV too and refuses the other layer formats by name.

#include <string>
#include <string_view>

#include "tool/tiled_map.h"

namespace tavro::level_tool {

std::string WriteTmx(const TiledMap& map);
// A tile set kept in a file of its own, TSX, for maps to refer to.
std::string WriteTsx(const TiledTileset& tileset, int tile_width, int tile_height);
// A ToolError when the text is not a TMX map.
TiledMap ReadTmx(std::string_view text);

}  // namespace tavro::level_tool

#pragma once
// Tiled's XML map format, TMX, for the maps of tiled_map.h, and its tile set files, TSX. Tile
// layers are written in the layer's encoding and read in any of Tiled's CSV and base64 forms.

#include <string>
#include <string_view>

#include "tool/maps/tiled_map.h"

namespace tavro::level_tool {

std::string WriteTmx(const TiledMap& map);
// A tile set kept in a file of its own, TSX, for maps to refer to.
std::string WriteTsx(const TiledTileset& tileset, int tile_width, int tile_height);
// A ToolError when the text is not a TMX map.
TiledMap ReadTmx(std::string_view text);
// The tile set of a TSX file; only its name and tile count are kept. A ToolError when the text
// is not one.
TiledTileset ReadTsx(std::string_view text);

}  // namespace tavro::level_tool

#pragma once
// Tile sets that a map keeps in files of their own (TSX, or Tiled's JSON as .tsj or .json),
// named relative to the map.

#include <string_view>

#include "tool/maps/tiled_map.h"

namespace tavro::level_tool {

// Fills in each such tile set of `map` from its file; the map was read from `map_file`. The
// files are read within the same bounds as maps. A ToolError naming the tile set's file when
// one cannot be read or is no tile set.
void ReadTilesetFiles(TiledMap& map, std::string_view map_file);

}  // namespace tavro::level_tool

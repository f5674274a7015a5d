#pragma once
// Tiled's JSON map format for the maps of tiled_map.h (.json or .tmj), and its tile set files
// (.json or .tsj). Tile layers are written in the layer's encoding: a list of numbers for CSV,
// a base64 string otherwise; both are read.

#include <string>
#include <string_view>

#include "tool/maps/tiled_map.h"

namespace tavro::level_tool {

std::string WriteTiledJson(const TiledMap& map);
// A ToolError when the text is not a JSON map.
TiledMap ReadTiledJson(std::string_view text);
// The tile set of a JSON tile set file; only its name and tile count are kept. A ToolError
// when the text is not one.
TiledTileset ReadTiledJsonTileset(std::string_view text);

}  // namespace tavro::level_tool

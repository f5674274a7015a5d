#pragma once
// A level as a map of the Tiled editor: a 20 x 22 orthogonal map of 8 x 8 tiles, one tile
// layer whose tile n - 1 of the tile set is bloc code n (0 is no tile), and an object layer
// "starts" holding the five start markers as tile objects that show each marker's sprite on
// its cell (older maps hold points in the cells' middles, read too). The map formats (TMX, JSON)
// only read and write this structure; what fits a level is decided here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level.h"
#include "tool/maps/layer_data.h"

namespace tavro::level_tool {

inline constexpr int kTilePixels = 8;
inline constexpr int kTileCount = kLastCode;  // codes 1..23
// After the codes' tiles, the five start markers' sprites, each in its marker's colour, for
// the start objects to show as the editor shows them. A map of a tile set of only the 23 is
// read as well.
inline constexpr int kMarkerTiles = 5;
inline constexpr int kTilesetTiles = kTileCount + kMarkerTiles;
inline constexpr std::string_view kMarkerTileType = "start marker";
inline constexpr std::string_view kStartsLayer = "starts";

// What a tile set tells of one tile: its type (class) and its bloc code.
struct TiledTile {
  int id;  // from 0, as Tiled counts a tile set's tiles
  std::string type;
  int code;  // 0 for a marker's tile, which has no code
};

// A Wang set of Tiled's edge type with one colour: each of its tiles lists, in Tiled's order
// (top, top right, right, ... top left), the colour of each side it joins and 0 elsewhere.
struct TiledWangTile {
  int id;
  std::array<int, 8> wang_id;
};
struct TiledWangSet {
  std::string name;
  int tile;  // the tile that stands for the set, as for its colour
  std::string color_name;
  std::string color;  // "#RRGGBB"
  std::vector<TiledWangTile> tiles;
};

struct TiledTileset {
  int first_gid = 1;
  std::optional<int> tile_count;  // absent where the map does not say
  // A tile set kept in a file of its own: its name, relative to the map. Nothing below is
  // then written in the map.
  std::string source;
  std::string name;
  std::string image;  // the image's file name, relative to the map or to the TSX
  int image_width = 0;
  int image_height = 0;
  int columns = 0;
  std::string background;  // "#RRGGBB", or empty
  std::vector<TiledTile> tiles;
  std::vector<TiledWangSet> wang_sets;  // the wall families, for Tiled's terrain brush
};

// A point, or a tile object: the tile `gid` drawn with its bottom left corner at (x, y), as
// Tiled places tiles on an orthogonal map.
struct TiledObject {
  std::string name;
  bool point = false;
  double x = 0;
  double y = 0;
  std::uint32_t gid = 0;  // 0: no tile
  double width = 0;       // a tile object's size; 0 where the file leaves it out
  double height = 0;
};

struct TiledLayer {
  // Tile layers and object groups; any other kind (image layer, group) keeps its type name.
  std::string type;
  std::string name;
  int width = 0;                                 // tile layer
  int height = 0;                                // tile layer
  std::vector<std::uint32_t> gids;               // tile layer, row by row
  LayerEncoding encoding = LayerEncoding::kCsv;  // tile layer, how it is written
  std::vector<TiledObject> objects;              // object group
};

inline constexpr std::string_view kTileLayerType = "tilelayer";
inline constexpr std::string_view kObjectLayerType = "objectgroup";

// An empty layer of that type and name.
inline TiledLayer NewLayer(std::string_view type, std::string name) {
  TiledLayer layer;
  layer.type = std::string(type);
  layer.name = std::move(name);
  return layer;
}

struct TiledMap {
  std::string orientation;
  bool infinite = false;
  int width = 0;
  int height = 0;
  int tile_width = 0;
  int tile_height = 0;
  std::vector<TiledTileset> tilesets;
  std::vector<TiledLayer> layers;
};

// The level's tile set, whose picture is `image`: tiles 1..23 in a row, each with its bloc
// code and kind, on the editor's black.
TiledTileset LevelTileset(std::string_view image);
// The same tile set kept in the file `source` (relative to the map), as a map refers to it.
TiledTileset ExternalTileset(std::string_view source);

// The level in the model as a map with that tile set, its tile layer to be written in
// `encoding`. A cell code without a tile or a start byte that is not a multiple of 12 cannot
// be held by a map and is refused with a ToolError.
TiledMap MapOfLevel(TiledTileset tileset, LayerEncoding encoding = LayerEncoding::kCsv);
// With the level's own tile set, whose picture is `tileset_image`.
inline TiledMap MapOfLevel(std::string_view tileset_image,
                           LayerEncoding encoding = LayerEncoding::kCsv) {
  return MapOfLevel(LevelTileset(tileset_image), encoding);
}

// Refuses, with a ToolError saying why, a map whose orientation, size or tile size is not a
// level's. The readers check this as soon as they have read the map's own attributes, so that
// a map of another kind is told as such before its layers are read.
void CheckMapShape(const TiledMap& map);

// Puts the level the map holds into the model, or refuses a map that does not hold exactly
// one level with a ToolError saying why.
void LevelOfMap(const TiledMap& map);

}  // namespace tavro::level_tool

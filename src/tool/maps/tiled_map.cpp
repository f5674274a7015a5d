/*
 * Turns the level held in the global model into a TiledMap and back. Going out, MapOfLevel reads
 * the model's cells and the markers and builds one tile layer and one object layer over a tile set
 * made by LevelTileset or ExternalTileset. Coming in, LevelOfMap checks the map's shape, its
 * layers and its tile set, decodes cells and start bytes into local arrays, and copies them to the
 * model at the end. Anything that does not fit a level stops either way with a ToolError, so a
 * refused map leaves the model as it was.
 */
#include "tool/maps/tiled_map.h"

#include <array>
#include <cmath>

#include "level/level.h"
#include "tool/common/bloc_codes.h"
#include "tool/common/markers.h"
#include "tool/common/quote.h"
#include "tool/common/tool_error.h"
#include "tool/maps/wall_pieces.h"

namespace tavro::level_tool {

namespace {

std::string CellName(Cell c) { return std::to_string(c.x) + "," + std::to_string(c.y); }

// "20 x 22": the level's size in messages.
std::string GridSize() { return std::to_string(kColumns) + " x " + std::to_string(kRows); }

// Tiled keeps flips and rotations in the top bits of a tile's number.
constexpr std::uint32_t kFlipBits = 0xF0000000u;

// The start byte of a marker on column or row `cell`, the inverse of StartCellOf.
std::uint8_t StartByte(int cell) {
  // Cell 1 gives 0, cell 3 gives 24 and cell 22 gives 252. The caller has to keep the cell within
  // 1..kLastStartCell: cell 23 would give 264, which the cast would wrap to 8.
  return static_cast<std::uint8_t>((cell - 1) * kGamePixelsPerCell);
}

// The furthest column or row a start byte can name: 252 is (22 - 1) x 12.
constexpr int kLastStartCell = 255 / kGamePixelsPerCell + 1;

// Finds the single layer of a type and throws both when there is none and when there are two, so
// the result is never null. It points into `map` and lives no longer than that. `what` is the
// wording for the messages.
const TiledLayer* OnlyLayerOfType(const TiledMap& map, std::string_view type,
                                  std::string_view what) {
  const TiledLayer* found = nullptr;
  for (const TiledLayer& layer : map.layers) {
    if (layer.type != type) continue;
    if (found != nullptr) throw ToolError("the map has more than one " + std::string(what));
    found = &layer;
  }
  if (found == nullptr) throw ToolError("the map has no " + std::string(what));
  return found;
}

// The tile set of the level's 23 tiles: the one tile set that has tiles, as an extra empty one
// changes nothing.
const TiledTileset& LevelTileset(const TiledMap& map) {
  const TiledTileset* found = nullptr;
  std::size_t with_tiles = 0;
  for (const TiledTileset& t : map.tilesets) {
    // An absent count does not compare equal to 0, so a tile set of unknown size is taken as one
    // with tiles.
    if (t.tile_count == 0) continue;
    found = &t;
    ++with_tiles;
  }
  // This has to come before `found` is used below, as it is still null when no tile set has tiles.
  if (with_tiles != 1)
    throw ToolError("the map has " + std::to_string(with_tiles) +
                    " tile sets with tiles; a level has one, of the " + std::to_string(kTileCount) +
                    " tiles");
  // ReadTiles casts this number to unsigned, where a negative one would turn into a huge first
  // number.
  if (found->first_gid < 1)
    throw ToolError("the map's tile set starts at number " + std::to_string(found->first_gid) +
                    "; tile numbers start at 1");
  // An absent count passes here; ReadTiles still holds each tile number to the 23 codes.
  if (found->tile_count && *found->tile_count != kTileCount && *found->tile_count != kTilesetTiles)
    throw ToolError("the map's tile set has " + std::to_string(*found->tile_count) +
                    " tiles; a level's has " + std::to_string(kTilesetTiles) + ", or " +
                    std::to_string(kTileCount) + " without the start markers");
  return *found;
}

// Checks kinds and names but not how many layers there are, which OnlyLayerOfType does later. As
// it runs first, the object layer that ReadStarts finds is sure to be named "starts".
void CheckLayers(const TiledMap& map) {
  for (const TiledLayer& layer : map.layers) {
    if (layer.type != kTileLayerType && layer.type != kObjectLayerType)
      throw ToolError("the map has a layer " + Quoted(layer.name) + " of type " +
                      Quoted(layer.type) +
                      "; a level has one tile layer and the object layer \"starts\"");
    if (layer.type == kObjectLayerType && layer.name != kStartsLayer)
      throw ToolError("the map has an object layer " + Quoted(layer.name) +
                      "; a level has only the object layer \"starts\"");
  }
}

// Fills `cells` with bloc codes, taking tile numbers relative to the tile set's first number,
// which need not be 1.
void ReadTiles(const TiledMap& map, const TiledTileset& tileset,
               std::array<std::uint8_t, kCells>& cells) {
  const TiledLayer& layer = *OnlyLayerOfType(map, kTileLayerType, "tile layer");
  const std::string what = "the tile layer " + Quoted(layer.name);
  if (layer.width != kColumns || layer.height != kRows)
    throw ToolError(what + " is " + std::to_string(layer.width) + " x " +
                    std::to_string(layer.height) + " tiles; a level's is " + GridSize());
  // The list's length is checked apart from the stated width and height, since the two are
  // separate fields and may disagree. The loop below relies on it to stay within the grid.
  if (layer.gids.size() != kCells)
    throw ToolError(what + " holds " + std::to_string(layer.gids.size()) +
                    " tiles; a level's holds " + GridSize() + " = " + std::to_string(kCells));
  const auto first = static_cast<std::uint32_t>(tileset.first_gid);
  for (std::size_t i = 0; i < layer.gids.size(); ++i) {
    // Cells count from 1, row by row: entry 25 is column 25 % 20 + 1 = 6 of row 25 / 20 + 1 = 2.
    const Cell c{static_cast<int>(i % kColumns) + 1, static_cast<int>(i / kColumns) + 1};
    const std::uint32_t gid = layer.gids[i];
    // Tested before the range, or a flipped tile would be reported as an unknown tile with a huge
    // number.
    if (gid & kFlipBits)
      throw ToolError("the tile on cell " + CellName(c) +
                      " is flipped or rotated; level tiles cannot be");
    std::uint8_t code = 0;
    if (gid != 0) {
      // The first test keeps the unsigned subtraction from wrapping below zero. The second also
      // refuses the marker tiles, which follow the 23 codes and belong in the object layer.
      if (gid < first || gid - first >= static_cast<std::uint32_t>(kTileCount))
        throw ToolError("the tile on cell " + CellName(c) + " (number " + std::to_string(gid) +
                        ") is not one of the level's " + std::to_string(kTileCount) + " tiles");
      // With a first number of 5, tile number 7 is code 3.
      code = static_cast<std::uint8_t>(gid - first + 1);
    }
    cells[CellIndex(c.x, c.y)] = code;
  }
}

// Objects are matched to markers by name, in whatever order they come; which tile an object shows
// is not looked at. Marker m's column byte goes to starts[2 * m] and its row byte to the entry
// after it.
void ReadStarts(const TiledMap& map, std::array<std::uint8_t, 10>& starts) {
  const TiledLayer& layer = *OnlyLayerOfType(map, kObjectLayerType, "object layer \"starts\"");
  std::array<bool, kMarkers.size()> seen{};
  for (const TiledObject& object : layer.objects) {
    std::size_t m = 0;
    while (m < kMarkers.size() && kMarkers[m].id != object.name) ++m;
    if (m == kMarkers.size())
      throw ToolError("the layer \"starts\" holds an object " + Quoted(object.name) +
                      "; it holds only mok, ghost_a, ghost_b, ghost_c and ghost_d");
    if (seen[m]) throw ToolError("the layer \"starts\" holds " + object.name + " twice");
    seen[m] = true;
    // A point needs no tile number; rectangles and other shapes have neither and are refused.
    if (!object.point && object.gid == 0)
      throw ToolError("the object " + object.name + " is neither a point nor a tile");
    // A tile object stands for the cell under its middle; it grows up and right from (x, y).
    const double w = object.width > 0 ? object.width : kTilePixels;
    // A size that is missing or not positive counts as one tile, 8 pixels, which puts the middle 4
    // pixels right of and above the corner.
    const double h = object.height > 0 ? object.height : kTilePixels;
    const double x = object.point ? object.x : object.x + w / 2;
    const double y = object.point ? object.y : object.y - h / 2;
    // A tile object at (16, 40) of size 8 x 8 has its middle at (20, 36), which is column 3, row
    // 5. A position right on a border belongs to the cell after it: x = 24 is column 4.
    const double column = std::floor(x / kTilePixels) + 1;
    const double row = std::floor(y / kTilePixels) + 1;
    // Columns may go up to 22, past the tile layer's 20, as the limit is what a start byte can
    // hold. The test is written as a negation so that a NaN fails it too, and it comes before the
    // casts to int, which are undefined for values out of range.
    if (!(column >= 1 && column <= kLastStartCell && row >= 1 && row <= kRows))
      throw ToolError("the object " + object.name +
                      " lies on no cell that a start can name (columns 1.." +
                      std::to_string(kLastStartCell) + ", rows 1.." + std::to_string(kRows) + ")");
    starts[2 * m] = StartByte(static_cast<int>(column));
    starts[2 * m + 1] = StartByte(static_cast<int>(row));
  }
  // Together with the refusal of unknown and repeated names, this makes sure that all ten start
  // bytes were set.
  for (std::size_t m = 0; m < kMarkers.size(); ++m)
    if (!seen[m]) throw ToolError("the layer \"starts\" has no " + std::string(kMarkers[m].id));
}

// A wall family's pieces as a Wang set: a piece's arm is its side's colour.
TiledWangSet WangSetOf(const WallFamilyNames& f) {
  // Tile ids count from 0 and codes from 1, hence the - 1 here and for the tiles below.
  TiledWangSet set{
      std::string(f.wang_set), f.emblem - 1, std::string(f.color_name), std::string(f.color), {}};
  for (int code = 1; code <= kTileCount; ++code) {
    const WallPiece& piece = kWallPieces[static_cast<std::size_t>(code)];
    if (piece.family != f.family) continue;
    std::array<int, 8> wang_id{};
    // Tiled's eight places alternate sides and corners, so side s goes to place 2 * s and the
    // corners stay 0. A piece with arms on sides 0 and 2 gives 1,0,0,0,1,0,0,0. The sides of
    // `arms` must therefore run clockwise from the top.
    for (int side = 0; side < kSides; ++side)
      if (piece.arms[static_cast<std::size_t>(side)])
        wang_id[static_cast<std::size_t>(2 * side)] = 1;
    set.tiles.push_back({code - 1, wang_id});
  }
  return set;
}

}  // namespace

TiledTileset LevelTileset(std::string_view image) {
  TiledTileset tileset;
  // MapOfLevel writes bloc codes directly as tile numbers, which holds only while the first number
  // is 1.
  tileset.first_gid = 1;
  tileset.tile_count = kTilesetTiles;
  tileset.name = "tavro";
  tileset.image = std::string(image);
  tileset.image_width = kTilesetTiles * kTilePixels;
  tileset.image_height = kTilePixels;
  tileset.columns = kTilesetTiles;
  // The dot and the power dot are small and light: on the panel's own light background
  // they could hardly be seen.
  tileset.background = "#000000";
  for (int code = 1; code <= kTileCount; ++code)
    tileset.tiles.push_back({code - 1, std::string(kBlocCodes[code].kind), code});
  // The markers' tiles get ids 23..27, in the order of kMarkers, on which MapOfLevel counts when
  // it picks a marker's tile.
  for (int m = 0; m < kMarkerTiles; ++m)
    tileset.tiles.push_back({kTileCount + m, std::string(kMarkerTileType), 0});
  for (const WallFamilyNames& f : kWallFamilies) tileset.wang_sets.push_back(WangSetOf(f));
  return tileset;
}

// The tile count stays absent and the other fields empty, as the map holds just the reference and
// the first number.
TiledTileset ExternalTileset(std::string_view source) {
  TiledTileset tileset;
  tileset.first_gid = 1;
  tileset.source = std::string(source);
  return tileset;
}

TiledMap MapOfLevel(TiledTileset tileset, LayerEncoding encoding) {
  TiledMap map;
  map.orientation = "orthogonal";
  map.width = kColumns;
  map.height = kRows;
  map.tile_width = kTilePixels;
  map.tile_height = kTilePixels;
  map.tilesets.push_back(std::move(tileset));

  TiledLayer tiles = NewLayer(kTileLayerType, "level");
  tiles.width = kColumns;
  tiles.height = kRows;
  tiles.encoding = encoding;
  // Rows outside, columns inside: ReadTiles works out each cell from its place in this order.
  for (std::uint16_t y = 1; y <= kRows; ++y) {
    for (std::uint16_t x = 1; x <= kColumns; ++x) {
      const std::uint8_t code = Level(x, y);
      if (code != 0 && !HasTile(code))
        throw ToolError("cell " + CellName({x, y}) + " holds code " + std::to_string(code) +
                        ", which has no tile; a map holds only codes 0.." +
                        std::to_string(kLastCode));
      tiles.gids.push_back(code);  // the tile set's first number is 1, so the number is the code
    }
  }
  map.layers.push_back(std::move(tiles));

  TiledLayer starts = NewLayer(kObjectLayerType, std::string(kStartsLayer));
  for (const Marker& m : kMarkers) {
    // A start byte of 24 is column 3, but 25 lies between cells and would come back from the map
    // as 24.
    if (m.x % kGamePixelsPerCell != 0 || m.y % kGamePixelsPerCell != 0)
      throw ToolError(std::string(m.title) + "'s start " + std::to_string(m.x) + "," +
                      std::to_string(m.y) + " is not a multiple of " +
                      std::to_string(kGamePixelsPerCell) + "; a map holds starts on cells only");
    const Cell c = StartCell(m);
    // The marker's index, from its address within kMarkers; `m` has to stay a reference, as a copy
    // would lie elsewhere.
    const auto marker = static_cast<std::uint32_t>(&m - kMarkers.data());
    // The map's one tile set, its own or the shared file, is the level's, numbered from 1.
    const auto first = static_cast<std::uint32_t>(map.tilesets.front().first_gid);
    // A tile object's y is its bottom edge, so the row is not reduced by 1 as the column is: cell
    // 3,5 gives (16, 40). The tile numbers come to 24..28, after the 23 codes.
    starts.objects.push_back({std::string(m.id), false, (c.x - 1.0) * kTilePixels,
                              c.y * 1.0 * kTilePixels, first + kTileCount + marker, kTilePixels,
                              kTilePixels});
  }
  map.layers.push_back(std::move(starts));
  return map;
}

// Looks at the map's own attributes and not at its layers or tile sets, so it can run before those
// are filled in.
void CheckMapShape(const TiledMap& map) {
  if (map.orientation.empty())
    throw ToolError("the map has no orientation; a level's is orthogonal");
  if (map.orientation != "orthogonal")
    throw ToolError("the map is " + Shown(map.orientation) + ", not orthogonal");
  if (map.infinite) throw ToolError("the map is infinite; a level is " + GridSize() + " tiles");
  if (map.width != kColumns || map.height != kRows)
    throw ToolError("the map is " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                    " tiles; a level is " + GridSize());
  if (map.tile_width != kTilePixels || map.tile_height != kTilePixels)
    throw ToolError("the map's tiles are " + std::to_string(map.tile_width) + " x " +
                    std::to_string(map.tile_height) + " pixels; a level's are " +
                    std::to_string(kTilePixels) + " x " + std::to_string(kTilePixels));
}

// The shape is checked here again, so a map that did not come through a reader is held to the same
// rules. CheckLayers has to precede ReadStarts, and the tile set has to be settled before
// ReadTiles can decode numbers.
void LevelOfMap(const TiledMap& map) {
  CheckMapShape(map);
  CheckLayers(map);
  const TiledTileset& tileset = LevelTileset(map);
  std::array<std::uint8_t, kCells> cells{};
  std::array<std::uint8_t, 10> starts{};
  ReadTiles(map, tileset, cells);
  ReadStarts(map, starts);
  // Only a map that holds a whole level reaches the model.
  Level.cells = cells;
  // kStartBytes must list the model's bytes in the order ReadStarts fills: column then row, marker
  // by marker as in kMarkers.
  for (std::size_t i = 0; i < starts.size(); ++i) *kStartBytes[i] = starts[i];
}

}  // namespace tavro::level_tool

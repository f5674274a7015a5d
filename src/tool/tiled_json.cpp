/*
 * Converts between a TiledMap and the text of a JSON map. Writing builds an ordered document, so
 * that members appear in the order they are set here, dumps it with a short string in place of
 * each tile layer's numbers, and then puts the numbers into the text, a row a line. Reading parses
 * the whole text first and then takes the map's own numbers, its tile sets and its layers in turn.
 * The small member readers decide what may be missing and what ends the reading with a ToolError.
 */
#include "tool/tiled_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "tool/tool_error.h"

namespace tavro::level_tool {

namespace {

using Json = nlohmann::ordered_json;

// Stands for a tile layer's numbers until the text is laid out, one row a line.
std::string RowsPlaceholder(std::size_t layer) { return "tavro-rows-" + std::to_string(layer); }

// Lays out a layer's numbers for a "data" member whose own line starts with `indent`. A break
// comes before each index that is a multiple of the width: with width 2 and the numbers 1 to 4,
// "1, 2," and "3, 4" stand on two lines, one space deeper than `indent`, and the closing bracket
// returns to it. The width must not be 0, as it divides the index.
std::string RowsText(const TiledLayer& layer, const std::string& indent) {
  std::string text = "[";
  for (std::size_t i = 0; i < layer.gids.size(); ++i) {
    if (i > 0) text += ",";
    text += i % static_cast<std::size_t>(layer.width) == 0 ? "\n" + indent + " " : " ";
    text += std::to_string(layer.gids[i]);
  }
  return text + "\n" + indent + "]";
}

// A whole number as one, so that a point in a cell's middle reads 76 and not 76.0.
Json Coordinate(double v) { return v == std::floor(v) ? Json(static_cast<long long>(v)) : Json(v); }

// The result refers into `object`, so it is valid only as long as that document is.
const Json& Member(const Json& object, const char* key, const char* what) {
  const auto it = object.find(key);
  if (it == object.end()) throw ToolError(std::string(what) + " has no \"" + key + "\"");
  return *it;
}

// For members a map cannot do without: a missing one is an error, and so is 20.0, which the parser
// keeps as a floating-point number.
int IntMember(const Json& object, const char* key, const char* what) {
  const Json& v = Member(object, key, what);
  if (!v.is_number_integer())
    throw ToolError(std::string(what) + "'s \"" + key + "\" is not a whole number");
  return v.get<int>();
}

// More lenient than IntMember about absence, which counts as 0, but a member that is there must be
// a number.
double NumberMember(const Json& object, const char* key, const char* what) {
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (!it->is_number()) throw ToolError(std::string(what) + "'s \"" + key + "\" is not a number");
  return it->get<double>();
}

// A missing member and one of another type both give the empty string, so a caller cannot tell
// them apart.
std::string StringMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

TiledLayer ReadTileLayer(const Json& j) {
  TiledLayer layer = NewLayer(kTileLayerType, StringMember(j, "name"));
  layer.width = IntMember(j, "width", "the tile layer");
  layer.height = IntMember(j, "height", "the tile layer");
  const std::string encoding = StringMember(j, "encoding");
  const std::string compression = StringMember(j, "compression");
  const Json& data = Member(j, "data", "the tile layer");
  // A missing encoding passes as "csv" does, provided that the data is an array. Encoded data
  // comes as one string, which the array test catches even when no encoding is named.
  if ((!encoding.empty() && encoding != "csv") || !compression.empty() || !data.is_array())
    throw ToolError("the tile layer \"" + layer.name + "\" is stored as " +
                    (encoding.empty() ? std::string("text") : encoding) +
                    (compression.empty() ? "" : " with " + compression) +
                    "; set the map's tile layer format to CSV");
  for (const Json& gid : data) {
    // The parser keeps numbers without a sign or a fraction as unsigned, so -1 and 1.5 fail the
    // first test, and the get after it runs only on a fitting type. The limit keeps the conversion
    // to 32 bits below from cutting anything off.
    if (!gid.is_number_unsigned() || gid.get<std::uint64_t>() > 0xFFFFFFFFu)
      throw ToolError("the tile layer \"" + layer.name + "\" holds " + gid.dump() +
                      ", not a tile number");
    layer.gids.push_back(gid.get<std::uint32_t>());
  }
  return layer;
}

TiledLayer ReadObjectLayer(const Json& j) {
  TiledLayer layer = NewLayer(kObjectLayerType, StringMember(j, "name"));
  const auto objects = j.find("objects");
  // No list of objects means an empty layer, while a list of the wrong type is an error.
  if (objects == j.end()) return layer;
  if (!objects->is_array()) throw ToolError("the object layer's \"objects\" is not a list");
  for (const Json& o : *objects) {
    if (!o.is_object()) throw ToolError("the object layer holds something that is not an object");
    const auto point = o.find("point");
    // An object without a true "point" is kept with the flag off, not refused.
    layer.objects.push_back({StringMember(o, "name"),
                             point != o.end() && point->is_boolean() && point->get<bool>(),
                             NumberMember(o, "x", "an object"), NumberMember(o, "y", "an object")});
  }
  return layer;
}

}  // namespace

std::string WriteTiledJson(const TiledMap& map) {
  Json j;
  j["type"] = "map";
  j["version"] = "1.8";
  j["orientation"] = map.orientation;
  j["renderorder"] = "right-down";
  j["width"] = map.width;
  j["height"] = map.height;
  j["tilewidth"] = map.tile_width;
  j["tileheight"] = map.tile_height;
  j["infinite"] = map.infinite;
  j["backgroundcolor"] = "#000000";  // the editor's background
  j["compressionlevel"] = -1;
  // Layer ids run from 1 in the map's order, so the next free one is the count plus 1.
  j["nextlayerid"] = map.layers.size() + 1;
  Json layers = Json::array();
  // Counts on across all object layers, because object ids are unique in the whole map: layers of
  // 3 and 2 objects get 1 to 3 and 4 to 5, and "nextobjectid" becomes 6.
  int object_id = 1;
  for (std::size_t i = 0; i < map.layers.size(); ++i) {
    const TiledLayer& layer = map.layers[i];
    Json l;
    l["id"] = i + 1;
    l["name"] = layer.name;
    l["type"] = layer.type;
    if (layer.type == kTileLayerType) {
      l["width"] = layer.width;
      l["height"] = layer.height;
      // An indented dump would put each number on a line of its own, so a string holds the place
      // until the rows are laid out below.
      l["data"] = RowsPlaceholder(i);
    } else {
      l["draworder"] = "topdown";
      Json objects = Json::array();
      for (const TiledObject& o : layer.objects) {
        // A braced list of pairs that each start with a string becomes one JSON object, which is
        // then appended as a single element.
        objects.push_back({{"id", object_id++},
                           {"name", o.name},
                           {"type", ""},
                           {"point", o.point},
                           {"x", Coordinate(o.x)},
                           {"y", Coordinate(o.y)},
                           {"width", 0},
                           {"height", 0},
                           {"rotation", 0},
                           {"visible", true}});
      }
      l["objects"] = std::move(objects);
    }
    l["opacity"] = 1;
    l["visible"] = true;
    l["x"] = 0;
    l["y"] = 0;
    layers.push_back(std::move(l));
  }
  j["layers"] = std::move(layers);
  j["nextobjectid"] = object_id;
  Json tilesets = Json::array();
  for (const TiledTileset& t : map.tilesets) {
    if (!t.source.empty()) {
      // A tile set in a file of its own is only referred to; its details stay in that file.
      tilesets.push_back({{"firstgid", t.first_gid}, {"source", t.source}});
      continue;
    }
    Json tiles = Json::array();
    // The extra braces around the code property make "properties" a list holding one object, not
    // an object itself.
    for (const TiledTile& tile : t.tiles)
      tiles.push_back(
          {{"id", tile.id},
           {"type", tile.type},
           {"properties", {{{"name", "code"}, {"type", "int"}, {"value", tile.code}}}}});
    tilesets.push_back({{"firstgid", t.first_gid},
                        {"name", t.name},
                        {"tilewidth", map.tile_width},
                        {"tileheight", map.tile_height},
                        {"tilecount", t.tile_count.value_or(0)},
                        {"columns", t.columns},
                        {"image", t.image},
                        {"imagewidth", t.image_width},
                        {"imageheight", t.image_height},
                        {"margin", 0},
                        {"spacing", 0},
                        {"backgroundcolor", t.background},
                        {"tiles", std::move(tiles)}});
  }
  j["tilesets"] = std::move(tilesets);

  std::string text = j.dump(1) + "\n";
  // Searches afresh for each layer, since every replacement shifts the text after it.
  for (std::size_t i = 0; i < map.layers.size(); ++i) {
    if (map.layers[i].type != kTileLayerType) continue;
    // The quotes belong to the search: they are replaced too, so that an array and not a string
    // results, and the closing one keeps the text for layer 1 from matching that for layer 10.
    const std::string placeholder = "\"" + RowsPlaceholder(i) + "\"";
    const std::size_t at = text.find(placeholder);
    const std::size_t line = text.rfind('\n', at) + 1;
    // The indent is measured on the line that holds the string. With one space a level, a layer's
    // members stand 3 spaces in, so the rows get 4 and the closing bracket 3.
    const std::string indent(text.find_first_not_of(' ', line) - line, ' ');
    text.replace(at, placeholder.size(), RowsText(map.layers[i], indent));
  }
  return text;
}

TiledMap ReadTiledJson(std::string_view text) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // The library's own prefix, "[json.exception.parse_error.101] ", tells a user nothing.
    if (const auto end = what.find("] "); what.starts_with("[") && end != std::string::npos)
      what.erase(0, end + 2);
    throw ToolError("not JSON: " + what);
  }
  // A map without a "type" is accepted. The contains test has to come first, as the [] of a
  // document that is not const would add the missing member.
  if (!j.is_object() || (j.contains("type") && j["type"] != "map"))
    throw ToolError("not a Tiled JSON map");
  TiledMap map;
  map.orientation = StringMember(j, "orientation");
  const auto infinite = j.find("infinite");
  map.infinite = infinite != j.end() && infinite->is_boolean() && infinite->get<bool>();
  map.width = IntMember(j, "width", "the map");
  map.height = IntMember(j, "height", "the map");
  map.tile_width = IntMember(j, "tilewidth", "the map");
  map.tile_height = IntMember(j, "tileheight", "the map");
  const Json& tilesets = Member(j, "tilesets", "the map");
  if (!tilesets.is_array()) throw ToolError("the map's \"tilesets\" is not a list");
  for (const Json& t : tilesets) {
    if (!t.is_object()) throw ToolError("the map's tile sets hold something that is not one");
    TiledTileset tileset;
    tileset.first_gid = IntMember(t, "firstgid", "a tile set");
    // Left unset when absent, which keeps "not stated" apart from a count of 0.
    if (t.contains("tilecount")) tileset.tile_count = IntMember(t, "tilecount", "a tile set");
    map.tilesets.push_back(std::move(tileset));
  }
  const Json& layers = Member(j, "layers", "the map");
  if (!layers.is_array()) throw ToolError("the map's \"layers\" is not a list");
  for (const Json& l : layers) {
    if (!l.is_object()) throw ToolError("the map's layers hold something that is not a layer");
    // Layers of other kinds are kept by type and name alone, so the map's layer list stays
    // complete and in order.
    const std::string type = StringMember(l, "type");
    if (type == kTileLayerType)
      map.layers.push_back(ReadTileLayer(l));
    else if (type == kObjectLayerType)
      map.layers.push_back(ReadObjectLayer(l));
    else
      map.layers.push_back(NewLayer(type, StringMember(l, "name")));
  }
  return map;
}

}  // namespace tavro::level_tool

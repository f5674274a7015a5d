/*
 * Converts between a TiledMap and Tiled's JSON, and reads tile set files in the same format.
 * Writing builds an ordered tree with a placeholder string where a CSV layer's numbers belong,
 * dumps it, and then puts the rows into the finished text. Reading parses into a JsonDocument,
 * whose values a Reader fetches by key, checking the kind of each, while the functions below it
 * assemble layers and tile sets. Input of the wrong shape ends in a ToolError that says which part
 * was refused.
 */
#include "tool/maps/tiled_json.h"

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "tool/common/quote.h"
#include "tool/common/tool_error.h"
#include "tool/maps/json_tree.h"
#include "tool/maps/layer_data.h"
#include "tool/maps/map_numbers.h"

namespace tavro::level_tool {

namespace {

using Json = nlohmann::ordered_json;

// Stands for a tile layer's numbers until the text is laid out, one row a line.
std::string RowsPlaceholder(std::size_t layer) { return "tavro-rows-" + std::to_string(layer); }

// Laid out by hand, because the library's indented dump would give each number a line of its own.
std::string RowsText(const TiledLayer& layer, const std::string& indent) {
  std::string text = "[";
  for (std::size_t i = 0; i < layer.gids.size(); ++i) {
    if (i > 0) text += ",";
    // Index 0 and each multiple of the width start a line: with a width of 2, the numbers 1 to 4
    // come out as "1, 2," and "3, 4". The width must not be 0 when there are numbers, or the
    // remainder is undefined.
    text += i % static_cast<std::size_t>(layer.width) == 0 ? "\n" + indent + " " : " ";
    text += std::to_string(layer.gids[i]);
  }
  return text + "\n" + indent + "]";
}

// A whole number as one, so that a point in a cell's middle reads 76 and not 76.0.
Json Coordinate(double v) { return v == std::floor(v) ? Json(static_cast<long long>(v)) : Json(v); }

Json TileLayerJson(const TiledLayer& layer, std::size_t index) {
  Json l;
  l["width"] = layer.width;
  l["height"] = layer.height;
  if (layer.encoding == LayerEncoding::kCsv) {
    // The index must be the layer's place in map.layers, from which LaidOutRows makes the same
    // string again to find this spot.
    l["data"] = RowsPlaceholder(index);
    return l;
  }
  l["encoding"] = "base64";
  // Plain base64 gets no "compression" at all. On reading, the absent member comes back as "",
  // which Base64WithCompression maps to kBase64.
  if (const auto compression = CompressionName(layer.encoding); !compression.empty())
    l["compression"] = compression;
  l["data"] = EncodeLayer(layer.gids, layer.encoding);
  return l;
}

// next_object is shared by the map's object layers, so that an object's id is unique in the whole
// map and not just in its layer.
Json ObjectLayerJson(const TiledLayer& layer, int& next_object) {
  Json l;
  l["draworder"] = "topdown";
  Json objects = Json::array();
  for (const TiledObject& o : layer.objects) {
    // As Tiled writes them: a tile object with its tile, a point with "point".
    Json object = {{"id", next_object++}, {"name", o.name}, {"type", ""}};
    // 0 stands for no tile and is left out; ObjectTile reads the absence as 0 again.
    if (o.gid != 0) object["gid"] = o.gid;
    if (o.point) object["point"] = true;
    // Added in a second step because ordered_json keeps the order of insertion, and "gid" and
    // "point" are to come before the position.
    object.update({{"x", Coordinate(o.x)},
                   {"y", Coordinate(o.y)},
                   {"width", Coordinate(o.width)},
                   {"height", Coordinate(o.height)},
                   {"rotation", 0},
                   {"visible", true}});
    objects.push_back(std::move(object));
  }
  l["objects"] = std::move(objects);
  return l;
}

// The map's layer `index`, its objects numbered on from `next_object`.
Json LayerJson(const TiledLayer& layer, std::size_t index, int& next_object) {
  Json l;
  // Ids count from 1, and "nextlayerid" relies on it: three layers take 1 to 3, and the next would
  // be 4.
  l["id"] = index + 1;
  l["name"] = layer.name;
  l["type"] = layer.type;
  // Merges in the members that belong to one kind of layer. Whatever is not a tile layer is
  // written with a list of objects.
  l.update(layer.type == kTileLayerType ? TileLayerJson(layer, index)
                                        : ObjectLayerJson(layer, next_object));
  l["opacity"] = 1;
  l["visible"] = true;
  l["x"] = 0;
  l["y"] = 0;
  return l;
}

Json TilesetJson(const TiledTileset& t, int tile_width, int tile_height) {
  // A tile set with a source is only referred to; its name, picture and tiles are left to the file
  // named.
  if (!t.source.empty()) return {{"firstgid", t.first_gid}, {"source", t.source}};
  Json tiles = Json::array();
  for (const TiledTile& tile : t.tiles) {
    Json one = {{"id", tile.id}, {"type", tile.type}};
    // A marker's tile has no code.
    if (tile.code != 0)
      one["properties"] = {{{"name", "code"}, {"type", "int"}, {"value", tile.code}}};
    tiles.push_back(std::move(one));
  }
  Json wang_sets = Json::array();
  for (const TiledWangSet& w : t.wang_sets) {
    Json wang_tiles = Json::array();
    for (const TiledWangTile& tile : w.tiles)
      wang_tiles.push_back({{"tileid", tile.id}, {"wangid", tile.wang_id}});
    // The outermost braces around the color make "colors" a list of one object; without them
    // nlohmann would take the pairs as the object itself. The set and its one color share the same
    // tile.
    wang_sets.push_back(
        {{"name", w.name},
         {"type", "edge"},
         {"tile", w.tile},
         {"colors",
          {{{"name", w.color_name}, {"color", w.color}, {"tile", w.tile}, {"probability", 1}}}},
         {"wangtiles", std::move(wang_tiles)}});
  }
  // The tile size is the map's, handed in by the caller, and a tile count that is not set is
  // written as 0.
  Json tileset = {{"firstgid", t.first_gid},
                  {"name", t.name},
                  {"tilewidth", tile_width},
                  {"tileheight", tile_height},
                  {"tilecount", t.tile_count.value_or(0)},
                  {"columns", t.columns},
                  {"image", t.image},
                  {"imagewidth", t.image_width},
                  {"imageheight", t.image_height},
                  {"margin", 0},
                  {"spacing", 0},
                  {"backgroundcolor", t.background},
                  {"tiles", std::move(tiles)}};
  if (!wang_sets.empty()) tileset["wangsets"] = std::move(wang_sets);
  return tileset;
}

// The dumped text with each CSV tile layer's placeholder replaced by its numbers, one row a
// line, indented as the line that holds it.
std::string LaidOutRows(std::string text, const TiledMap& map) {
  // Each place is searched for in the text as it then stands, since putting in one layer's rows
  // moves everything after them.
  for (std::size_t i = 0; i < map.layers.size(); ++i) {
    if (map.layers[i].type != kTileLayerType || map.layers[i].encoding != LayerEncoding::kCsv)
      continue;
    // The quotes belong to the search: without them "tavro-rows-1" would also match the start of
    // "tavro-rows-10". They are replaced too, which turns the string into a list.
    const std::string placeholder = "\"" + RowsPlaceholder(i) + "\"";
    const std::size_t at = text.find(placeholder);
    // Goes back to the start of the placeholder's line and counts its leading spaces, which
    // RowsText repeats before each row and the closing bracket.
    const std::size_t line = text.rfind('\n', at) + 1;
    const std::string indent(text.find_first_not_of(' ', line) - line, ' ');
    text.replace(at, placeholder.size(), RowsText(map.layers[i], indent));
  }
  return text;
}

using Kind = JsonValue::Kind;

// Reads the map's values, naming in its messages the field it refuses.
class Reader {
 public:
  explicit Reader(const JsonDocument& doc) : doc_(doc) {}

  const JsonValue& At(std::size_t place) const { return doc_.at(place); }
  const JsonValue* Find(const JsonValue& object, const char* key) const {
    return doc_.Find(object, key);
  }

  // For members that must be there. Those that may be absent go through Find, and each such method
  // picks its own default.
  const JsonValue& Member(const JsonValue& object, const char* key, const std::string& what) const {
    const JsonValue* v = Find(object, key);
    if (v == nullptr) throw ToolError(what + " has no \"" + key + "\"");
    return *v;
  }

  int IntMember(const JsonValue& object, const char* key, const std::string& what) const {
    const JsonValue& v = Member(object, key, what);
    const std::string field = Field(what, key);
    // Whole numbers come in two kinds by sign, so each has only one end of the range to check:
    // INT_MAX here, INT_MIN for the negative ones below.
    if (v.kind == Kind::kUnsigned && v.natural <= static_cast<std::uint64_t>(INT_MAX))
      return static_cast<int>(v.natural);
    if (v.kind == Kind::kInteger && v.integer >= INT_MIN) return static_cast<int>(v.integer);
    // What is left is refused by its kind: 2147483648 as out of range, 20.0 as not a whole number.
    // The call does not return, so no value is needed after it.
    RefuseWholeNumber(Described(v), v.kind == Kind::kUnsigned || v.kind == Kind::kInteger, field);
  }

  double NumberMember(const JsonValue& object, const char* key, const std::string& what) const {
    const JsonValue* v = Find(object, key);
    if (v == nullptr) return 0;  // Tiled leaves out a coordinate of 0
    // Whole numbers and fractions both pass; the call throws for anything else, so Number() is
    // only asked of a number.
    if (!v->IsNumber()) RefuseCoordinate(Described(*v), Field(what, key));
    return v->Number();
  }

  // An optional string: absent is "", anything but a string is refused.
  std::string StringMember(const JsonValue& object, const char* key,
                           const std::string& what) const {
    const JsonValue* v = Find(object, key);
    if (v == nullptr) return "";
    if (v->kind != Kind::kString)
      throw ToolError(Field(what, key) + " is " + Described(*v) + ", not a string");
    return v->text;
  }

  // Absent means false, as with "point", which the writer leaves out for other objects. A 0 or 1
  // is a number and is refused.
  bool BoolMember(const JsonValue& object, const char* key, const std::string& what) const {
    const JsonValue* v = Find(object, key);
    if (v == nullptr) return false;
    if (v->kind != Kind::kBool)
      throw ToolError(Field(what, key) + " is " + Described(*v) + ", not true or false");
    return v->boolean;
  }

  // The list's members are places in the document, not values; callers turn each into a value with
  // At.
  const JsonValue& ListMember(const JsonValue& object, const char* key,
                              const std::string& what) const {
    const JsonValue& v = Member(object, key, what);
    if (v.kind != Kind::kList)
      throw ToolError(Field(what, key) + " is " + Described(v) + ", not a list");
    return v;
  }

  // Public and static because the layer readers word messages of their own with it: "the map" and
  // "width" give: the map's "width".
  static std::string Field(const std::string& what, const char* key) {
    return what + "'s \"" + key + "\"";
  }

 private:
  // Held by reference, as are the values handed out, so the document must outlive the Reader; the
  // functions that make both declare the document first.
  const JsonDocument& doc_;
};

// What the map's tile sets and tile set files share.
TiledTileset ReadTileset(const Reader& r, const JsonValue& t) {
  TiledTileset tileset;
  tileset.name = r.StringMember(t, "name", "a tile set");
  // An absent count stays unset and does not become 0: an entry that only names a tile set file,
  // as TilesetJson writes it, has none.
  if (r.Find(t, "tilecount") != nullptr)
    tileset.tile_count = r.IntMember(t, "tilecount", "a tile set");
  return tileset;
}

TiledLayer ReadTileLayer(const Reader& r, const JsonValue& j, const std::string& name) {
  TiledLayer layer = NewLayer(kTileLayerType, name);
  const std::string what = "the tile layer " + Quoted(name);
  layer.width = r.IntMember(j, "width", what);
  layer.height = r.IntMember(j, "height", what);
  // The storage form is read first, because it decides what "data" has to be: a string for base64,
  // a list for CSV.
  const std::string encoding = r.StringMember(j, "encoding", what);
  const std::string compression = r.StringMember(j, "compression", what);
  const JsonValue& data = r.Member(j, "data", what);
  if (encoding == "base64") {
    // An absent compression is "" and finds plain base64, so only a name that is not in the table
    // gives nothing.
    const auto base64 = Base64WithCompression(compression);
    if (!base64)
      throw ToolError(what + " is compressed with " + Quoted(compression) +
                      "; Tiled compresses with zlib, gzip or zstd");
    if (data.kind != Kind::kString)
      throw ToolError(Reader::Field(what, "data") + " is " + Described(data) +
                      "; with the base64 format it is a string");
    layer.gids = DecodeLayer(data.text, *base64, what);
    return layer;
  }
  // CSV layers carry no "encoding" when written by TileLayerJson, so an empty one passes just as
  // "csv" does.
  if (!encoding.empty() && encoding != "csv")
    throw ToolError(what + " is stored as " + Quoted(encoding) +
                    "; Tiled's tile layer formats are CSV and base64");
  // Compression applies to bytes, and here a list of numbers has to follow, so the two contradict
  // each other.
  if (!compression.empty())
    throw ToolError(what + " is compressed with " + Quoted(compression) +
                    " but not stored as base64");
  if (data.kind != Kind::kList)
    throw ToolError(Reader::Field(what, "data") + " is " + Described(data) +
                    "; with the CSV format it is a list of tile numbers");
  for (const std::size_t place : data.members) {
    const JsonValue& gid = r.At(place);
    // A tile number may use all 32 bits, as Tiled keeps its flip flags in the highest ones, which
    // is why IntMember does not serve here: 2147483649 is accepted, while -1, 1.0 and 4294967296
    // are refused.
    if (gid.kind != Kind::kUnsigned || gid.natural > 0xFFFFFFFFu)
      throw ToolError(what + " holds " + Described(gid) + ", not a tile number");
    layer.gids.push_back(static_cast<std::uint32_t>(gid.natural));
  }
  return layer;
}

// A tile object's tile number; 0 for an object that shows no tile.
std::uint32_t ObjectTile(const Reader& r, const JsonValue& o, const std::string& what) {
  const JsonValue* gid = r.Find(o, "gid");
  if (gid == nullptr) return 0;
  // The same range as in a tile layer. An explicit 0 is accepted and means the same as no gid.
  if (gid->kind != Kind::kUnsigned || gid->natural > 0xFFFFFFFFu)
    throw ToolError(what + "'s gid is " + Described(*gid) + ", not a tile number");
  return static_cast<std::uint32_t>(gid->natural);
}

TiledLayer ReadObjectLayer(const Reader& r, const JsonValue& j, const std::string& name) {
  TiledLayer layer = NewLayer(kObjectLayerType, name);
  const std::string what = "the object layer " + Quoted(name);
  // A layer without "objects" is read as empty, while an "objects" that is no list is refused by
  // ListMember.
  if (r.Find(j, "objects") == nullptr) return layer;
  for (const std::size_t place : r.ListMember(j, "objects", what).members) {
    const JsonValue& o = r.At(place);
    if (o.kind != Kind::kObject)
      throw ToolError(what + " holds " + Described(o) + ", not an object");
    // Read before the other members, because the messages about those quote the object's name.
    const std::string object_name = r.StringMember(o, "name", "an object");
    const std::string object = "the object " + Quoted(object_name);
    // The values go by position: name, point, x, y, tile number, width, height. A change to
    // TiledObject's fields has to be followed here.
    layer.objects.push_back({object_name, r.BoolMember(o, "point", object),
                             r.NumberMember(o, "x", object), r.NumberMember(o, "y", object),
                             ObjectTile(r, o, object), r.NumberMember(o, "width", object),
                             r.NumberMember(o, "height", object)});
  }
  return layer;
}

// The document's root, an object whose "type", where it has one, is `type`: else a ToolError
// that it is not a `file` ("Tiled JSON map"). `what` names the root in later messages.
const JsonValue& RootObject(const Reader& r, const JsonDocument& doc, const std::string& file,
                            const char* type, const std::string& what) {
  const JsonValue& j = doc.root();
  if (j.kind != Kind::kObject)
    throw ToolError("not a " + file + ": the text is " + Described(j) + ", not an object");
  // With this test a tile set file given as a map is refused for its type, and not for the first
  // map member it happens to lack.
  if (r.Find(j, "type") != nullptr) {
    const std::string found = r.StringMember(j, "type", what);
    if (found != type)
      throw ToolError("not a " + file + ": its \"type\" is " + Quoted(found) + ", not \"" + type +
                      "\"");
  }
  return j;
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
  j["nextlayerid"] = map.layers.size() + 1;
  Json layers = Json::array();
  int object_id = 1;
  for (std::size_t i = 0; i < map.layers.size(); ++i)
    layers.push_back(LayerJson(map.layers[i], i, object_id));
  j["layers"] = std::move(layers);
  // Only after the layers does object_id stand one past the last id given: 4 after three objects,
  // 1 when there are none.
  j["nextobjectid"] = object_id;
  Json tilesets = Json::array();
  for (const TiledTileset& t : map.tilesets)
    tilesets.push_back(TilesetJson(t, map.tile_width, map.tile_height));
  j["tilesets"] = std::move(tilesets);
  // The indented dump puts each member on a line of its own, set in with spaces, and LaidOutRows
  // needs that to find the indentation.
  return LaidOutRows(j.dump(1) + "\n", map);
}

TiledMap ReadTiledJson(std::string_view text) {
  const JsonDocument doc(text);
  const Reader r(doc);
  const JsonValue& j = RootObject(r, doc, "Tiled JSON map", "map", "the map");
  TiledMap map;
  map.orientation = r.StringMember(j, "orientation", "the map");
  map.infinite = r.BoolMember(j, "infinite", "the map");
  map.width = r.IntMember(j, "width", "the map");
  map.height = r.IntMember(j, "height", "the map");
  map.tile_width = r.IntMember(j, "tilewidth", "the map");
  map.tile_height = r.IntMember(j, "tileheight", "the map");
  // At this point the map holds only its orientation, sizes and infinite flag, so the check can
  // use no more than these. A map refused here costs no decoding of layers.
  CheckMapShape(map);
  for (const std::size_t place : r.ListMember(j, "tilesets", "the map").members) {
    const JsonValue& t = r.At(place);
    if (t.kind != Kind::kObject)
      throw ToolError("the map's \"tilesets\" holds " + Described(t) + ", not a tile set");
    // Only the name, count, first number and source are taken; the picture and tiles of a tile set
    // kept inside the map are not read.
    TiledTileset tileset = ReadTileset(r, t);
    tileset.first_gid = r.IntMember(t, "firstgid", "a tile set");
    tileset.source = r.StringMember(t, "source", "a tile set");
    map.tilesets.push_back(std::move(tileset));
  }
  // Layers are numbered from 1 for the messages, since a layer's own name is not known until its
  // first members have been checked.
  std::size_t number = 0;
  for (const std::size_t place : r.ListMember(j, "layers", "the map").members) {
    const JsonValue& l = r.At(place);
    const std::string what = "the map's layer " + std::to_string(++number);
    if (l.kind != Kind::kObject) throw ToolError(what + " is " + Described(l) + ", not an object");
    const std::string name = r.StringMember(l, "name", what);
    const JsonValue& type = r.Member(l, "type", what);
    if (type.kind != Kind::kString)
      throw ToolError(Reader::Field(what, "type") + " is " + Described(type) + ", not a string");
    // Only these two types have their contents read. A layer of any other type is kept with its
    // type and name alone, so that users of the map can still see it was there.
    if (type.text == kTileLayerType)
      map.layers.push_back(ReadTileLayer(r, l, name));
    else if (type.text == kObjectLayerType)
      map.layers.push_back(ReadObjectLayer(r, l, name));
    else
      map.layers.push_back(NewLayer(type.text, name));
  }
  return map;
}

// In a tile set file the root itself is the tile set, so it is read as a map's entry is, but
// without "firstgid" and "source", which only make sense inside a map.
TiledTileset ReadTiledJsonTileset(std::string_view text) {
  const JsonDocument doc(text);
  const Reader r(doc);
  return ReadTileset(r, RootObject(r, doc, "Tiled JSON tile set", "tileset", "the tile set"));
}

}  // namespace tavro::level_tool

/*
 * Converts between a TiledMap and TMX, Tiled's XML map format, and writes a tile set as a TSX file
 * of its own. WriteTmx and WriteTsx each build a pugixml document from NewDocument and end in
 * Text, and they share WriteTilesetBody, so a tile set reads the same inside a map and outside it.
 * ReadTmx parses the text, takes the map's attributes and then goes through the children in file
 * order, handing tile and object layers to their readers. Values that are missing or malformed end
 * the reading with a ToolError naming them, except where a default is given.
 */
#include "tool/tmx.h"

#include <charconv>
#include <pugixml.hpp>
#include <sstream>

#include "tool/numbers.h"
#include "tool/tool_error.h"

namespace tavro::level_tool {

namespace {

// The shortest text that reads back as the same number: 4, not 4.000000.
std::string NumberText(double v) {
  // The shortest form of a double takes at most 24 characters, so 32 always suffice and the result
  // needs no error check. to_chars writes no terminating NUL, which is why the string is built up
  // to result.ptr. It also ignores the locale, so the decimal sign stays a point.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// The tile set's own attributes and children, in a map or in a TSX file.
void WriteTilesetBody(pugi::xml_node node, const TiledTileset& t, int tile_width, int tile_height) {
  node.append_attribute("name") = t.name.c_str();
  node.append_attribute("tilewidth") = tile_width;
  node.append_attribute("tileheight") = tile_height;
  node.append_attribute("tilecount") = t.tile_count.value_or(0);
  node.append_attribute("columns") = t.columns;
  // Left out when empty, since an empty value would be no colour.
  if (!t.background.empty()) node.append_attribute("backgroundcolor") = t.background.c_str();
  pugi::xml_node image = node.append_child("image");
  image.append_attribute("source") = t.image.c_str();
  image.append_attribute("width") = t.image_width;
  image.append_attribute("height") = t.image_height;
  for (const TiledTile& tile : t.tiles) {
    pugi::xml_node node_tile = node.append_child("tile");
    node_tile.append_attribute("id") = tile.id;
    node_tile.append_attribute("type") = tile.type.c_str();
    // The tile's code travels as a custom property, a <property> inside the <properties> element
    // that TMX requires around it.
    pugi::xml_node property = node_tile.append_child("properties").append_child("property");
    property.append_attribute("name") = "code";
    property.append_attribute("type") = "int";
    property.append_attribute("value") = tile.code;
  }
}

// firstgid belongs to the map's use of the tile set, so it is written here and not in the shared
// body, which a TSX file has too. A tile set with a source gets these two attributes and nothing
// more.
void WriteTileset(pugi::xml_node map, const TiledTileset& t, int tile_width, int tile_height) {
  pugi::xml_node node = map.append_child("tileset");
  node.append_attribute("firstgid") = t.first_gid;
  if (!t.source.empty()) {
    node.append_attribute("source") = t.source.c_str();
    return;
  }
  WriteTilesetBody(node, t, tile_width, tile_height);
}

// The declaration must be the first node. Without one, pugixml would write a default that names no
// encoding.
pugi::xml_document NewDocument() {
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  return doc;
}

// Indents by one space a level and writes UTF-8, which has to agree with the declaration of
// NewDocument.
std::string Text(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, " ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

void WriteTileLayer(pugi::xml_node map, const TiledLayer& layer, int id) {
  pugi::xml_node node = map.append_child("layer");
  node.append_attribute("id") = id;
  node.append_attribute("name") = layer.name.c_str();
  node.append_attribute("width") = layer.width;
  node.append_attribute("height") = layer.height;
  pugi::xml_node data = node.append_child("data");
  data.append_attribute("encoding") = "csv";
  // One line a row, as Tiled writes it, so that a changed cell is a one-line diff.
  std::string csv = "\n";
  // The comma depends on the whole list and the break on the row, so each row but the last ends in
  // a comma: width 2 and the numbers 1 to 4 give "1,2," and then "3,4". The width must not be 0.
  for (std::size_t i = 0; i < layer.gids.size(); ++i) {
    csv += std::to_string(layer.gids[i]);
    if (i + 1 < layer.gids.size()) csv += ",";
    if ((i + 1) % static_cast<std::size_t>(layer.width) == 0) csv += "\n";
  }
  data.append_child(pugi::node_pcdata).set_value(csv.c_str());
}

// `next_object` is the caller's counter and is advanced here, so that ids go on from one object
// layer to the next.
void WriteObjectLayer(pugi::xml_node map, const TiledLayer& layer, int id, int& next_object) {
  pugi::xml_node node = map.append_child("objectgroup");
  node.append_attribute("id") = id;
  node.append_attribute("name") = layer.name.c_str();
  for (const TiledObject& o : layer.objects) {
    pugi::xml_node object = node.append_child("object");
    object.append_attribute("id") = next_object++;
    object.append_attribute("name") = o.name.c_str();
    // pugixml copies the characters during the assignment, so the temporary string may end with
    // the statement.
    object.append_attribute("x") = NumberText(o.x).c_str();
    object.append_attribute("y") = NumberText(o.y).c_str();
    // A point is marked by an empty child element; there is no attribute for it.
    if (o.point) object.append_child("point");
  }
}

// A missing attribute and one that is no whole number get separate messages, both naming the
// element, so a wrong map can be mended by hand.
int IntAttribute(pugi::xml_node node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) throw ToolError(std::string("the <") + node.name() + "> element has no " + name);
  const auto v = ParseInt(a.value());
  if (!v)
    throw ToolError(std::string("the <") + node.name() + "> element's " + name + " \"" + a.value() +
                    "\" is not a whole number");
  return *v;
}

double CoordinateAttribute(pugi::xml_node node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return 0;  // TMX leaves out a coordinate of 0
  const auto v = ParseDouble(a.value());
  if (!v)
    throw ToolError(std::string("the object's ") + name + " \"" + a.value() + "\" is not a number");
  return *v;
}

// Numbers separated by commas; blanks and line breaks around them do not count, and a comma
// after the last is allowed.
std::vector<std::uint32_t> ReadCsv(std::string_view text) {
  std::vector<std::uint32_t> gids;
  constexpr std::string_view kBlanks = " \t\r\n";
  while (true) {
    const std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    // An item of blanks only makes the search return npos; the min turns that into the item's
    // size, which empties it. On the next line npos + 1 wraps to 0, so an empty item stays empty.
    item.remove_prefix(std::min(item.find_first_not_of(kBlanks), item.size()));
    item = item.substr(0, item.find_last_not_of(kBlanks) + 1);
    const bool last = comma == std::string_view::npos;
    // Only an empty item after the last comma is passed over, and only once a number has been
    // read. "1,2," gives two numbers, while the gap in "1,,2" goes to ParseUnsigned like any other
    // item.
    if (!(last && item.empty() && !gids.empty())) {
      const auto gid = ParseUnsigned(item);
      if (!gid)
        throw ToolError("the tile layer's CSV data holds \"" + std::string(item) +
                        "\", not a tile number");
      gids.push_back(*gid);
    }
    // Leaves before the prefix is removed, as there is no comma to step past after the last item.
    if (last) return gids;
    text.remove_prefix(comma + 1);
  }
}

// Accepts CSV data alone. Without an encoding attribute the tiles are XML elements, hence "XML" in
// the message, and a compression attribute is refused whatever its value. The numbers are taken as
// they come, without comparing their count with width times height.
TiledLayer ReadTileLayer(pugi::xml_node node) {
  TiledLayer layer = NewLayer(kTileLayerType, node.attribute("name").value());
  layer.width = IntAttribute(node, "width");
  layer.height = IntAttribute(node, "height");
  const pugi::xml_node data = node.child("data");
  if (!data) throw ToolError("the tile layer \"" + layer.name + "\" has no data");
  const std::string encoding = data.attribute("encoding").value();
  if (encoding != "csv" || data.attribute("compression"))
    throw ToolError("the tile layer \"" + layer.name + "\" is stored as " +
                    (encoding.empty() ? std::string("XML") : encoding) +
                    (data.attribute("compression")
                         ? std::string(" with ") + data.attribute("compression").value()
                         : "") +
                    "; set the map's tile layer format to CSV");
  layer.gids = ReadCsv(data.text().get());
  return layer;
}

// An object without a <point> child is kept with its flag off, and a missing name reads as an
// empty string.
TiledLayer ReadObjectLayer(pugi::xml_node node) {
  TiledLayer layer = NewLayer(kObjectLayerType, node.attribute("name").value());
  for (pugi::xml_node o : node.children("object")) {
    layer.objects.push_back({o.attribute("name").value(), static_cast<bool>(o.child("point")),
                             CoordinateAttribute(o, "x"), CoordinateAttribute(o, "y")});
  }
  return layer;
}

}  // namespace

// The root is the <tileset> itself, with a version of its own. It has no firstgid, which only a
// map can give.
std::string WriteTsx(const TiledTileset& tileset, int tile_width, int tile_height) {
  pugi::xml_document doc = NewDocument();
  pugi::xml_node node = doc.append_child("tileset");
  node.append_attribute("version") = "1.8";
  WriteTilesetBody(node, tileset, tile_width, tile_height);
  return Text(doc);
}

std::string WriteTmx(const TiledMap& map) {
  pugi::xml_document doc = NewDocument();
  pugi::xml_node node = doc.append_child("map");
  node.append_attribute("version") = "1.8";
  node.append_attribute("orientation") = map.orientation.c_str();
  node.append_attribute("renderorder") = "right-down";
  node.append_attribute("width") = map.width;
  node.append_attribute("height") = map.height;
  node.append_attribute("tilewidth") = map.tile_width;
  node.append_attribute("tileheight") = map.tile_height;
  node.append_attribute("infinite") = map.infinite ? 1 : 0;
  node.append_attribute("backgroundcolor") = "#000000";  // the editor's background
  node.append_attribute("nextlayerid") = static_cast<int>(map.layers.size()) + 1;
  // The total is taken over all layers before any is written, because the attribute stands on the
  // root. It matches the ids given below: 5 objects are numbered 1 to 5, and the next is 6.
  int objects = 0;
  for (const TiledLayer& layer : map.layers) objects += static_cast<int>(layer.objects.size());
  node.append_attribute("nextobjectid") = objects + 1;
  for (const TiledTileset& t : map.tilesets) WriteTileset(node, t, map.tile_width, map.tile_height);
  // Both counters start at 1 and run through the whole map. Tile and object layers share the layer
  // ids, so these follow the order of map.layers.
  int layer_id = 1;
  int object_id = 1;
  for (const TiledLayer& layer : map.layers) {
    if (layer.type == kTileLayerType)
      WriteTileLayer(node, layer, layer_id++);
    else
      WriteObjectLayer(node, layer, layer_id++, object_id);
  }
  return Text(doc);
}

TiledMap ReadTmx(std::string_view text) {
  pugi::xml_document doc;
  // pugixml parses a copy of its own, so `text` stays unchanged and needs no terminating NUL.
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed)
    throw ToolError(std::string("not XML: ") + parsed.description() + " at byte " +
                    std::to_string(parsed.offset));
  const pugi::xml_node node = doc.child("map");
  if (!node) throw ToolError("not a TMX map: there is no <map> element");
  TiledMap map;
  map.orientation = node.attribute("orientation").value();
  // A missing attribute counts as 0, so the map is then taken as finite.
  map.infinite = node.attribute("infinite").as_int() != 0;
  map.width = IntAttribute(node, "width");
  map.height = IntAttribute(node, "height");
  map.tile_width = IntAttribute(node, "tilewidth");
  map.tile_height = IntAttribute(node, "tileheight");
  // Children are told apart by element name, and others, such as the map's properties, are passed
  // over.
  for (pugi::xml_node child : node.children()) {
    const std::string_view name = child.name();
    if (name == "tileset") {
      TiledTileset t;
      t.first_gid = IntAttribute(child, "firstgid");
      // Stays unset when the map does not state it, as for a tile set that is only referred to.
      if (child.attribute("tilecount")) t.tile_count = IntAttribute(child, "tilecount");
      map.tilesets.push_back(std::move(t));
    } else if (name == "layer") {
      map.layers.push_back(ReadTileLayer(child));
    } else if (name == "objectgroup") {
      map.layers.push_back(ReadObjectLayer(child));
    } else if (name == "imagelayer" || name == "group") {
      // Kept by element name and label only; the layers inside a group are not read.
      map.layers.push_back(NewLayer(name, child.attribute("name").value()));
    }
  }
  return map;
}

}  // namespace tavro::level_tool

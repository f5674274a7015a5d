/*
 * Builds TMX and TSX text from the map structures and reads it back, with a pugixml tree as the
 * step between. The writers fill a tree from NewDocument from the top down and hand it to Text.
 * The readers go through Parse and RootElement before they look at any attribute, then take the
 * layers in file order. Input that does not fit ends in a ToolError, worded with the `what` phrase
 * that callers pass down to name the layer or object at fault. Reading keeps less than writing
 * puts out: tile set images, tiles and Wang sets are not read back.
 */
#include "tool/maps/tmx.h"

#include <charconv>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "tool/common/numbers.h"
#include "tool/common/quote.h"
#include "tool/common/tool_error.h"
#include "tool/maps/layer_data.h"
#include "tool/maps/map_numbers.h"

namespace tavro::level_tool {

namespace {

// The shortest text that reads back as the same number: 4, not 4.000000.
std::string NumberText(double v) {
  // The shortest form of a double takes at most 24 characters, so 32 always suffice and the error
  // code needs no look. to_chars writes no terminating null, hence the string built from the end
  // pointer.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// The tile set's own attributes and children, in a map or in a TSX file.
void WriteTilesetBody(pugi::xml_node node, const TiledTileset& t, int tile_width, int tile_height) {
  node.append_attribute("name") = t.name.c_str();
  node.append_attribute("tilewidth") = tile_width;
  node.append_attribute("tileheight") = tile_height;
  // An unknown tile count is written as 0.
  node.append_attribute("tilecount") = t.tile_count.value_or(0);
  node.append_attribute("columns") = t.columns;
  if (!t.background.empty()) node.append_attribute("backgroundcolor") = t.background.c_str();
  pugi::xml_node image = node.append_child("image");
  image.append_attribute("source") = t.image.c_str();
  image.append_attribute("width") = t.image_width;
  image.append_attribute("height") = t.image_height;
  for (const TiledTile& tile : t.tiles) {
    pugi::xml_node node_tile = node.append_child("tile");
    node_tile.append_attribute("id") = tile.id;
    node_tile.append_attribute("type") = tile.type.c_str();
    if (tile.code == 0) continue;  // a marker's tile
    pugi::xml_node property = node_tile.append_child("properties").append_child("property");
    property.append_attribute("name") = "code";
    property.append_attribute("type") = "int";
    property.append_attribute("value") = tile.code;
  }
  // Without Wang sets the <wangsets> element is left out altogether, not written empty.
  if (t.wang_sets.empty()) return;
  pugi::xml_node sets = node.append_child("wangsets");
  for (const TiledWangSet& w : t.wang_sets) {
    pugi::xml_node set = sets.append_child("wangset");
    set.append_attribute("name") = w.name.c_str();
    set.append_attribute("type") = "edge";
    // The same tile stands for the set here and for its one colour below.
    set.append_attribute("tile") = w.tile;
    pugi::xml_node color = set.append_child("wangcolor");
    color.append_attribute("name") = w.color_name.c_str();
    color.append_attribute("color") = w.color.c_str();
    color.append_attribute("tile") = w.tile;
    color.append_attribute("probability") = 1;
    for (const TiledWangTile& tile : w.tiles) {
      std::string id;
      // The id is empty only before the first number, so the comma goes between numbers: 1, 0, 1
      // becomes "1,0,1".
      for (const int c : tile.wang_id) id += (id.empty() ? "" : ",") + std::to_string(c);
      pugi::xml_node wang_tile = set.append_child("wangtile");
      wang_tile.append_attribute("tileid") = tile.id;
      wang_tile.append_attribute("wangid") = id.c_str();
    }
  }
}

void WriteTileset(pugi::xml_node map, const TiledTileset& t, int tile_width, int tile_height) {
  pugi::xml_node node = map.append_child("tileset");
  node.append_attribute("firstgid") = t.first_gid;
  // A tile set with a source lives in its own file, so the map gives only the first tile number
  // and the file's name. Everything else is left to that file, which WriteTsx writes with the same
  // body.
  if (!t.source.empty()) {
    node.append_attribute("source") = t.source.c_str();
    return;
  }
  WriteTilesetBody(node, t, tile_width, tile_height);
}

pugi::xml_document NewDocument() {
  pugi::xml_document doc;
  // With a declaration in the tree, pugixml writes this one instead of its default, which would
  // not name the encoding. The encoding must agree with the one Text saves in.
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  return doc;
}

std::string Text(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, " ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// The layer's width must not be 0 when it has cells, since the CSV branch divides by it to find
// the row ends.
void WriteTileLayer(pugi::xml_node map, const TiledLayer& layer, int id) {
  pugi::xml_node node = map.append_child("layer");
  node.append_attribute("id") = id;
  node.append_attribute("name") = layer.name.c_str();
  node.append_attribute("width") = layer.width;
  node.append_attribute("height") = layer.height;
  pugi::xml_node data = node.append_child("data");
  if (layer.encoding != LayerEncoding::kCsv) {
    data.append_attribute("encoding") = "base64";
    const std::string compression(CompressionName(layer.encoding));
    // Plain base64 has an empty compression name and gets no attribute; on reading, a missing
    // attribute comes back as the same empty name.
    if (!compression.empty()) data.append_attribute("compression") = compression.c_str();
    // On a line of its own, indented like Tiled's.
    const std::string text = "\n   " + EncodeLayer(layer.gids, layer.encoding) + "\n  ";
    data.append_child(pugi::node_pcdata).set_value(text.c_str());
    return;
  }
  data.append_attribute("encoding") = "csv";
  // One line a row, as Tiled writes it, so that a changed cell is a one-line diff.
  std::string csv = "\n";
  // Every number but the last is followed by a comma, also at the end of a row. Cells 1 to 4 at a
  // width of 2 give "1,2,", then "3,4", each on its own line.
  for (std::size_t i = 0; i < layer.gids.size(); ++i) {
    csv += std::to_string(layer.gids[i]);
    if (i + 1 < layer.gids.size()) csv += ",";
    if ((i + 1) % static_cast<std::size_t>(layer.width) == 0) csv += "\n";
  }
  data.append_child(pugi::node_pcdata).set_value(csv.c_str());
}

// The object counter belongs to the caller and runs on from layer to layer, so that no two objects
// of a map share an id.
void WriteObjectLayer(pugi::xml_node map, const TiledLayer& layer, int id, int& next_object) {
  pugi::xml_node node = map.append_child("objectgroup");
  node.append_attribute("id") = id;
  node.append_attribute("name") = layer.name.c_str();
  for (const TiledObject& o : layer.objects) {
    pugi::xml_node object = node.append_child("object");
    object.append_attribute("id") = next_object++;
    object.append_attribute("name") = o.name.c_str();
    // A gid of 0 means that the object shows no tile. The attribute is then left out, and
    // ObjectTile reads its absence as 0 again.
    if (o.gid != 0) object.append_attribute("gid") = o.gid;
    // The temporary string lives until the end of the statement, and pugixml copies the text into
    // the tree by then.
    object.append_attribute("x") = NumberText(o.x).c_str();
    object.append_attribute("y") = NumberText(o.y).c_str();
    // Only a tile object has its size written; for others the reader takes the missing width and
    // height as 0.
    if (o.gid != 0) {
      object.append_attribute("width") = NumberText(o.width).c_str();
      object.append_attribute("height") = NumberText(o.height).c_str();
    }
    // The empty child alone marks a point; ReadObjectLayer tests for its presence.
    if (o.point) object.append_child("point");
  }
}

std::string Element(pugi::xml_node node) {
  return std::string("the <") + Shown(node.name()) + "> element";
}

// A tile object's tile number; 0 for an object that shows no tile.
std::uint32_t ObjectTile(pugi::xml_node object, const std::string& what) {
  // The number is returned whole, with no bits masked off, so a caller that wants the bare tile
  // must deal with Tiled's flip flags itself.
  const pugi::xml_attribute a = object.attribute("gid");
  if (!a) return 0;
  const auto gid = ParseUnsigned(a.value());
  if (!gid) throw ToolError(what + "'s gid is " + Quoted(a.value()) + ", not a tile number");
  return *gid;
}

// The attribute must be there. Where it may be missing, as with infinite and tilecount, the caller
// tests for it first. The phrase for messages comes out as "the <map> element's width".
int IntAttribute(pugi::xml_node node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) throw ToolError(Element(node) + " has no " + name);
  return WholeNumberText(a.value(), Element(node) + "'s " + name);
}

double CoordinateAttribute(pugi::xml_node node, const char* name, const std::string& what) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return 0;  // TMX leaves out a coordinate of 0
  return CoordinateText(a.value(), what + "'s " + name);
}

// The encoding of base64 data compressed that way ("" for none).
LayerEncoding Base64Encoding(std::string_view compression, const std::string& what) {
  // An empty result means a name that is not known, which is refused here rather than decoded as
  // if uncompressed.
  const auto encoding = Base64WithCompression(compression);
  if (!encoding)
    throw ToolError(what + " is compressed with " + Quoted(compression) +
                    "; Tiled compresses with zlib, gzip or zstd");
  return *encoding;
}

// Exactly one child element of that name.
pugi::xml_node OnlyChild(pugi::xml_node node, const char* name, const std::string& what) {
  // A null node stands for "none yet", so a second match is noticed and refused instead of being
  // silently dropped.
  pugi::xml_node found;
  for (pugi::xml_node child : node.children(name)) {
    if (found) throw ToolError(what + " has more than one <" + name + ">");
    found = child;
  }
  if (!found) throw ToolError(what + " has no <" + name + ">");
  return found;
}

// The element's text, comments aside; an element inside it is refused.
std::string TextOf(pugi::xml_node node, const std::string& what) {
  // Comments and CDATA sections split the text into several nodes, so the pieces are joined:
  // "1,2", a comment and ",3" give "1,2,3".
  std::string text;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
    else if (child.type() == pugi::node_element)
      throw ToolError(what + " holds an element <" + Shown(child.name()) + ">, not only text");
  }
  return text;
}

// The XML rule that the parser leaves out: no element gives one attribute twice. The walk
// goes from node to node through the tree's links, so that deep nesting needs no stack.
void RefuseRepeatedAttributes(const pugi::xml_document& doc) {
  pugi::xml_node node = doc.first_child();
  // The views point into the document's own names, which stay put during the walk. The set is
  // emptied for each node, because a name may recur on another element.
  std::set<std::string_view> names;
  while (node) {
    names.clear();
    for (pugi::xml_attribute a : node.attributes())
      if (!names.insert(a.name()).second)
        throw ToolError("not XML: " + Element(node) + " gives the attribute " + Quoted(a.name()) +
                        " twice");
    // Children come first, then the next sibling, then the nearest ancestor's next sibling. In
    // <a><b/><c/></a> the order is a, b, c.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    // The node is null when the climb went past the document itself, and that ends the walk.
    if (node) node = node.next_sibling();
  }
}

// Numbers separated by commas; blanks and line breaks around them do not count, and a comma
// after the last is allowed. Blanks alone are no numbers.
std::vector<std::uint32_t> ReadCsv(std::string_view text, const std::string& what) {
  std::vector<std::uint32_t> gids;
  constexpr std::string_view kBlanks = " \t\r\n";
  // Without this, blank text would enter the loop as one empty item and be parsed as a number,
  // since the allowance for a trailing comma needs a number before it.
  if (text.find_first_not_of(kBlanks) == std::string_view::npos) return gids;
  while (true) {
    const std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    // For an item of blanks alone the search finds nothing and returns the largest size, which min
    // cuts down to the item's length. In the next line the same result plus 1 wraps to 0, so the
    // item ends up empty without a special case.
    item.remove_prefix(std::min(item.find_first_not_of(kBlanks), item.size()));
    item = item.substr(0, item.find_last_not_of(kBlanks) + 1);
    const bool last = comma == std::string_view::npos;
    // Only an empty last item after at least one number is passed over. "1,2," gives 1 and 2,
    // while the gap in "1,,2" is not last and goes to ParseUnsigned like any item.
    if (!(last && item.empty() && !gids.empty())) {
      const auto gid = ParseUnsigned(item);
      if (!gid) throw ToolError(what + "'s CSV data holds " + Quoted(item) + ", not a tile number");
      gids.push_back(*gid);
    }
    if (last) return gids;
    // Reached only when a comma was found, so the step stays within the text.
    text.remove_prefix(comma + 1);
  }
}

TiledLayer ReadTileLayer(pugi::xml_node node) {
  TiledLayer layer = NewLayer(kTileLayerType, node.attribute("name").value());
  const std::string what = "the tile layer " + Quoted(layer.name);
  layer.width = IntAttribute(node, "width");
  layer.height = IntAttribute(node, "height");
  // A missing or second <data> is refused before its encoding is looked at.
  const pugi::xml_node data = OnlyChild(node, "data", what);
  const pugi::xml_attribute encoding = data.attribute("encoding");
  const pugi::xml_attribute compression = data.attribute("compression");
  const std::string text = TextOf(data, what + "'s <data>");
  // CSV has no compressed form. With a compression attribute it falls through to the last branch,
  // whose message names both values.
  if (encoding && std::string_view(encoding.value()) == "csv" && !compression) {
    layer.gids = ReadCsv(text, what);
  } else if (encoding && std::string_view(encoding.value()) == "base64") {
    // A missing compression attribute has the value "" in pugixml, which stands for uncompressed
    // base64.
    layer.gids = DecodeLayer(text, Base64Encoding(compression.value(), what), what);
  } else if (!encoding) {
    throw ToolError(what +
                    " is stored as XML <tile> elements; set the map's tile layer format "
                    "to CSV or base64");
  } else {
    throw ToolError(what + " is stored as " + Quoted(encoding.value()) +
                    (compression ? " with " + Quoted(compression.value()) : "") +
                    "; Tiled's tile layer formats are CSV and base64");
  }
  return layer;
}

TiledLayer ReadObjectLayer(pugi::xml_node node) {
  TiledLayer layer = NewLayer(kObjectLayerType, node.attribute("name").value());
  // Only <object> children are read; others, such as the layer's properties, are passed over.
  for (pugi::xml_node o : node.children("object")) {
    const std::string what = "the object " + Quoted(o.attribute("name").value());
    // The values go by position, so a change to the order of TiledObject's fields must be followed
    // here. A braced list is evaluated left to right, so of several bad attributes the first in
    // this order is the one reported.
    layer.objects.push_back({o.attribute("name").value(), static_cast<bool>(o.child("point")),
                             CoordinateAttribute(o, "x", what), CoordinateAttribute(o, "y", what),
                             ObjectTile(o, what), CoordinateAttribute(o, "width", what),
                             CoordinateAttribute(o, "height", what)});
  }
  return layer;
}

// The one root element, which must be <name>.
pugi::xml_node RootElement(const pugi::xml_document& doc, std::string_view name,
                           const std::string& what) {
  pugi::xml_node root;
  for (pugi::xml_node child : doc.children()) {
    // Declarations and comments may stand beside the root and do not count.
    if (child.type() != pugi::node_element) continue;
    if (root) throw ToolError(what + ": there is more than one root element");
    root = child;
  }
  // A TSX file given as a map yields "not a TMX map: the root element is <tileset>, not <map>".
  if (!root || std::string_view(root.name()) != name)
    throw ToolError(what + ": the root element is " +
                    (root ? "<" + Shown(root.name()) + ">" : std::string("missing")) + ", not <" +
                    std::string(name) + ">");
  return root;
}

// The document of XML text; a ToolError when it is none.
void Parse(pugi::xml_document& doc, std::string_view text) {
  // pugixml parses a copy of the buffer, so the text need not outlive this call. The document is
  // the caller's, because the nodes taken from it are only handles and must not be used once it is
  // gone.
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed)
    throw ToolError(std::string("not XML: ") + parsed.description() + " at byte " +
                    std::to_string(parsed.offset));
  RefuseRepeatedAttributes(doc);
}

}  // namespace

// There is no firstgid here: that number belongs to the map that refers to the file, and
// WriteTileset writes it there.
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
  // Layer ids are given out from 1 without gaps, so three layers take 1 to 3 and the next free one
  // is 4.
  node.append_attribute("nextlayerid") = static_cast<int>(map.layers.size()) + 1;
  int objects = 0;
  for (const TiledLayer& layer : map.layers) objects += static_cast<int>(layer.objects.size());
  // This must agree with the numbering below, where object ids also start at 1 and run through all
  // layers.
  node.append_attribute("nextobjectid") = objects + 1;
  for (const TiledTileset& t : map.tilesets) WriteTileset(node, t, map.tile_width, map.tile_height);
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
  Parse(doc, text);
  const pugi::xml_node node = RootElement(doc, "map", "not a TMX map");
  TiledMap map;
  map.orientation = node.attribute("orientation").value();
  // A map without the attribute keeps TiledMap's own default.
  if (node.attribute("infinite")) {
    const int infinite = IntAttribute(node, "infinite");
    if (infinite != 0 && infinite != 1)
      throw ToolError("the <map> element's infinite is " + std::to_string(infinite) +
                      ", not 0 or 1");
    map.infinite = infinite == 1;
  }
  map.width = IntAttribute(node, "width");
  map.height = IntAttribute(node, "height");
  map.tile_width = IntAttribute(node, "tilewidth");
  map.tile_height = IntAttribute(node, "tileheight");
  // The shape is checked once the sizes are known and before any layer is read, so a map refused
  // here costs no decoding.
  CheckMapShape(map);
  for (pugi::xml_node child : node.children()) {
    const std::string_view name = child.name();
    if (name == "tileset") {
      TiledTileset t;
      // The tile set's name is not taken here. For one with a source, ReadTilesetFiles later fills
      // in the name and the tile count from its file.
      t.first_gid = IntAttribute(child, "firstgid");
      t.source = child.attribute("source").value();
      if (child.attribute("tilecount")) t.tile_count = IntAttribute(child, "tilecount");
      map.tilesets.push_back(std::move(t));
    } else if (name == "layer") {
      map.layers.push_back(ReadTileLayer(child));
    } else if (name == "objectgroup") {
      map.layers.push_back(ReadObjectLayer(child));
    } else if (name == "imagelayer" || name == "group") {
      // These are kept by type and name alone, in their place among the layers; what is inside a
      // group is not read. Elements of other names are ignored.
      map.layers.push_back(NewLayer(name, child.attribute("name").value()));
    }
  }
  return map;
}

TiledTileset ReadTsx(std::string_view text) {
  pugi::xml_document doc;
  Parse(doc, text);
  const pugi::xml_node node = RootElement(doc, "tileset", "not a TSX tile set");
  TiledTileset t;
  t.name = node.attribute("name").value();
  // A missing count stays unset, which differs from a count of 0.
  if (node.attribute("tilecount")) t.tile_count = IntAttribute(node, "tilecount");
  return t;
}

}  // namespace tavro::level_tool

#include "tool/maps/tileset_file.h"

#include <filesystem>

#include "tool/cli.h"
#include "tool/common/bounded_input.h"
#include "tool/common/quote.h"
#include "tool/common/tool_error.h"
#include "tool/maps/tiled_json.h"
#include "tool/maps/tmx.h"

namespace tavro::level_tool {

void ReadTilesetFiles(TiledMap& map, std::string_view map_file) {
  for (TiledTileset& t : map.tilesets) {
    if (t.source.empty()) continue;
    const std::string file =
        (std::filesystem::path(map_file).parent_path() / t.source).lexically_normal().string();
    // The name comes from the map, so it is shown like the rest of the map's text.
    const std::string shown = "its tile set " + Quoted(file);
    RefuseUnlessOrdinary(file, shown);
    const std::string text = ReadMapInput(file, shown);
    // Tiled tells the two forms apart by the name: TSX is XML, anything else JSON.
    const bool tsx = WithoutExtension(file, ".tsx") != file;
    try {
      const TiledTileset read = tsx ? ReadTsx(text) : ReadTiledJsonTileset(text);
      t.name = read.name;
      t.tile_count = read.tile_count;
    } catch (const ToolError& e) {
      throw ToolError(shown + ": " + e.what());
    }
  }
}

}  // namespace tavro::level_tool

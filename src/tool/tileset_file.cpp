#include "tool/tileset_file.h"

#include <filesystem>

#include "tool/bounded_input.h"
#include "tool/cli.h"
#include "tool/tiled_json.h"
#include "tool/tmx.h"
#include "tool/tool_error.h"

namespace tavro::level_tool {

void ReadTilesetFiles(TiledMap& map, std::string_view map_file) {
  for (TiledTileset& t : map.tilesets) {
    if (t.source.empty()) continue;
    const std::string file =
        (std::filesystem::path(map_file).parent_path() / t.source).lexically_normal().string();
    std::string text;
    try {
      text = ReadMapInput(file);
    } catch (const ToolError& e) {
      throw ToolError(std::string("its tile set ") + e.what());  // which names the file
    }
    // Tiled tells the two forms apart by the name: TSX is XML, anything else JSON.
    const bool tsx = WithoutExtension(file, ".tsx") != file;
    try {
      const TiledTileset read = tsx ? ReadTsx(text) : ReadTiledJsonTileset(text);
      t.name = read.name;
      t.tile_count = read.tile_count;
    } catch (const ToolError& e) {
      throw ToolError("its tile set " + file + ": " + e.what());
    }
  }
}

}  // namespace tavro::level_tool

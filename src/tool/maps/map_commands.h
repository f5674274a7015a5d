#pragma once
// The commands between levels and Tiled's maps, one way and the other.

#include <initializer_list>
#include <string>
#include <string_view>

#include "tool/command_run.h"
#include "tool/maps/tiled_map.h"

namespace tavro::level_tool {

// Each input as a map of `extension` written by `write`, with --tileset, --world and --encoding.
int ToMaps(const Run& run, std::string_view extension, std::string (*write)(const TiledMap&));

// The one map as a level; its name without the first of `extensions` it ends in names the level.
int FromMap(const Run& run, std::initializer_list<std::string_view> extensions,
            TiledMap (*read)(std::string_view));

}  // namespace tavro::level_tool

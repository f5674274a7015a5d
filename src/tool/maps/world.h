#pragma once
// A world of the Tiled editor: several level maps placed side by side, for its world view and
// for pictures of the whole set.

#include <string>
#include <vector>

namespace tavro::level_tool {

// The world file holding the maps `maps` (file names relative to the world file) in one row,
// in order, a tile's width apart.
std::string WorldOfMaps(const std::vector<std::string>& maps);

}  // namespace tavro::level_tool

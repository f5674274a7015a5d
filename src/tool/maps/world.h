#pragma once
// A world of the Tiled editor: several level maps placed side by side, in rows, for its world view
// and for pictures of the whole set.

#include <string>
#include <vector>

namespace tavro::level_tool {

// The world file holding the maps `maps` (file names relative to the world file) in order,
// row by row, `columns` to a row (0: all in one), a tile's width and height apart.
std::string WorldOfMaps(const std::vector<std::string>& maps, int columns = 0);

}  // namespace tavro::level_tool

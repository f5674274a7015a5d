/*
 * Lays level maps out on a grid and returns the layout as indented JSON text. The maps themselves
 * are not opened: only their names and the fixed size of a level are used.
 */
#include "tool/maps/world.h"

#include <nlohmann/json.hpp>

#include "level/level.h"
#include "tool/maps/tiled_map.h"

namespace tavro::level_tool {

std::string WorldOfMaps(const std::vector<std::string>& maps, int columns) {
  using Json = nlohmann::ordered_json;
  constexpr int kWidth = kColumns * kTilePixels;
  constexpr int kHeight = kRows * kTilePixels;
  Json list = Json::array();
  // Zero only when there are no maps, and then the loop that divides by it does not run. At 2
  // columns, map i = 3 lands in column 1, row 1.
  const std::size_t row_length = columns > 0 ? static_cast<std::size_t>(columns) : maps.size();
  for (std::size_t i = 0; i < maps.size(); ++i) {
    list.push_back({{"fileName", maps[i]},
                    {"x", static_cast<int>(i % row_length) * (kWidth + kTilePixels)},
                    {"y", static_cast<int>(i / row_length) * (kHeight + kTilePixels)},
                    {"width", kWidth},
                    {"height", kHeight}});
  }
  Json world;
  world["maps"] = std::move(list);
  world["onlyShowAdjacentMaps"] = false;
  world["type"] = "world";
  return world.dump(1) + "\n";
}

}  // namespace tavro::level_tool

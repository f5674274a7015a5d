#pragma once
// What each bloc code means to a level designer: its name and whether it is a wall. This is
// the one place that says which codes block the way.

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/level.h"

namespace tavro::level_tool {

struct BlocCode {
  std::string_view name;
  bool wall;
};

// Entry n is code n. Codes 24..255 have no tile: they draw nothing and are not walls.
inline constexpr auto kBlocCodes = std::to_array<BlocCode>({
    {"empty", false},                           // 0
    {"solid wall, vertical", true},             // 1
    {"solid wall, horizontal", true},           // 2
    {"solid corner, top and right", true},      // 3
    {"solid corner, top and left", true},       // 4
    {"solid corner, right and bottom", true},   // 5
    {"solid corner, left and bottom", true},    // 6
    {"solid T, top, right and bottom", true},   // 7
    {"solid T, top, left and bottom", true},    // 8
    {"solid T, left, right and bottom", true},  // 9
    {"solid T, left, right and top", true},     // 10
    {"dot", false},                             // 11
    {"wall end, top", true},                    // 12
    {"wall end, left", true},                   // 13
    {"wall end, right", true},                  // 14
    {"wall end, bottom", true},                 // 15
    {"power dot", false},                       // 16
    {"double wall, vertical", true},            // 17
    {"double wall, horizontal", true},          // 18
    {"double corner, top and right", true},     // 19
    {"double corner, top and left", true},      // 20
    {"double corner, right and bottom", true},  // 21
    {"double corner, left and bottom", true},   // 22
    {"solid crossing", true},                   // 23
});
static_assert(kBlocCodes.size() == kLastCode + 1, "an entry for each code with a tile, and 0");

// Codes 1..23 have a tile.
inline constexpr bool HasTile(std::uint8_t code) { return code >= 1 && code < kBlocCodes.size(); }

inline constexpr bool IsWall(std::uint8_t code) {
  return code < kBlocCodes.size() && kBlocCodes[code].wall;
}

}  // namespace tavro::level_tool

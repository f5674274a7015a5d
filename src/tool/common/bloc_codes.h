#pragma once
// What each bloc code means to a level designer: its name and whether it is a wall. This is
// the one place that says which codes block the way.

#include <array>
#include <cstdint>
#include <string_view>

#include "level/level.h"

namespace tavro::level_tool {

struct BlocCode {
  std::string_view name;
  std::string_view kind;  // what a tile set tells of its tile
  bool wall;
};

// Entry n is code n. Codes 24..255 have no tile: they draw nothing and are not walls.
// clang-format off
inline constexpr auto kBlocCodes = std::to_array<BlocCode>({
    {"empty", "", false},                                   // 0
    {"solid wall, vertical", "wall", true},                 // 1
    {"solid wall, horizontal", "wall", true},               // 2
    {"solid corner, top and right", "wall", true},          // 3
    {"solid corner, top and left", "wall", true},           // 4
    {"solid corner, right and bottom", "wall", true},       // 5
    {"solid corner, left and bottom", "wall", true},        // 6
    {"solid T, top, right and bottom", "wall", true},       // 7
    {"solid T, top, left and bottom", "wall", true},        // 8
    {"solid T, left, right and bottom", "wall", true},      // 9
    {"solid T, left, right and top", "wall", true},         // 10
    {"dot", "dot", false},                                  // 11
    {"wall end, top", "wall end", true},                    // 12
    {"wall end, left", "wall end", true},                   // 13
    {"wall end, right", "wall end", true},                  // 14
    {"wall end, bottom", "wall end", true},                 // 15
    {"power dot", "power dot", false},                      // 16
    {"double wall, vertical", "double wall", true},         // 17
    {"double wall, horizontal", "double wall", true},       // 18
    {"double corner, top and right", "double wall", true},  // 19
    {"double corner, top and left", "double wall", true},   // 20
    {"double corner, right and bottom", "double wall", true}, // 21
    {"double corner, left and bottom", "double wall", true}, // 22
    {"solid crossing", "crossing", true},                   // 23
});
// clang-format on
static_assert(kBlocCodes.size() == kLastCode + 1, "an entry for each code with a tile, and 0");

// Codes 1..23 have a tile.
inline constexpr bool HasTile(std::uint8_t code) { return code >= 1 && code < kBlocCodes.size(); }

inline constexpr bool IsWall(std::uint8_t code) {
  return code < kBlocCodes.size() && kBlocCodes[code].wall;
}

// What a cell of that code holds, in words.
inline constexpr std::string_view CodeName(std::uint8_t code) {
  return code < kBlocCodes.size() ? kBlocCodes[code].name : "no tile, draws nothing";
}

}  // namespace tavro::level_tool

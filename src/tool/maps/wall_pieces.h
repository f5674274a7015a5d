#pragma once
// How the wall pieces join: each wall code belongs to a family of pieces that join one another
// (the solid walls with their ends and crossing, the double-line walls) and has an arm through
// the middle of some of its four sides. Tiled's terrain brush draws walls from the Wang sets
// built from this, so a neighbour's arm that meets one of a cell's sides is what picks the
// cell's piece.

#include <array>
#include <cstdint>
#include <string_view>

#include "tool/common/bloc_codes.h"

namespace tavro::level_tool {

enum class WallFamily : std::uint8_t { kNone, kSolid, kDouble };

// The sides in the order Tiled lists a tile's edges.
enum Side : std::uint8_t { kTop, kRight, kBottom, kLeft };
inline constexpr int kSides = 4;
inline constexpr Side Opposite(Side s) { return static_cast<Side>((s + 2) % kSides); }

struct WallPiece {
  WallFamily family;
  std::array<bool, kSides> arms;  // top, right, bottom, left
};

// Entry n is code n.
// clang-format off
inline constexpr auto kWallPieces = std::to_array<WallPiece>({
    {WallFamily::kNone,   {false, false, false, false}},  // 0 empty
    {WallFamily::kSolid,  {true,  false, true,  false}},  // 1 solid wall, vertical
    {WallFamily::kSolid,  {false, true,  false, true }},  // 2 solid wall, horizontal
    {WallFamily::kSolid,  {true,  true,  false, false}},  // 3 corner, top and right
    {WallFamily::kSolid,  {true,  false, false, true }},  // 4 corner, top and left
    {WallFamily::kSolid,  {false, true,  true,  false}},  // 5 corner, right and bottom
    {WallFamily::kSolid,  {false, false, true,  true }},  // 6 corner, left and bottom
    {WallFamily::kSolid,  {true,  true,  true,  false}},  // 7 T, top, right and bottom
    {WallFamily::kSolid,  {true,  false, true,  true }},  // 8 T, top, left and bottom
    {WallFamily::kSolid,  {false, true,  true,  true }},  // 9 T, left, right and bottom
    {WallFamily::kSolid,  {true,  true,  false, true }},  // 10 T, left, right and top
    {WallFamily::kNone,   {false, false, false, false}},  // 11 dot
    {WallFamily::kSolid,  {true,  false, false, false}},  // 12 wall end, top
    {WallFamily::kSolid,  {false, false, false, true }},  // 13 wall end, left
    {WallFamily::kSolid,  {false, true,  false, false}},  // 14 wall end, right
    {WallFamily::kSolid,  {false, false, true,  false}},  // 15 wall end, bottom
    {WallFamily::kNone,   {false, false, false, false}},  // 16 power dot
    {WallFamily::kDouble, {true,  false, true,  false}},  // 17 double wall, vertical
    {WallFamily::kDouble, {false, true,  false, true }},  // 18 double wall, horizontal
    {WallFamily::kDouble, {true,  true,  false, false}},  // 19 double corner, top and right
    {WallFamily::kDouble, {true,  false, false, true }},  // 20 double corner, top and left
    {WallFamily::kDouble, {false, true,  true,  false}},  // 21 double corner, right and bottom
    {WallFamily::kDouble, {false, false, true,  true }},  // 22 double corner, left and bottom
    {WallFamily::kSolid,  {true,  true,  true,  true }},  // 23 solid crossing
});
// clang-format on
static_assert(kWallPieces.size() == kBlocCodes.size(), "a piece for each code with a tile");
static_assert(
    [] {
      for (std::size_t code = 0; code < kWallPieces.size(); ++code)
        if ((kWallPieces[code].family != WallFamily::kNone) != kBlocCodes[code].wall) return false;
      return true;
    }(),
    "every wall, and only a wall, is a piece of a family");

// The families as Wang sets: the set's name, its one colour's name and colour, and the code
// whose tile stands for the set.
struct WallFamilyNames {
  WallFamily family;
  std::string_view wang_set;
  std::string_view color_name;
  std::string_view color;
  std::uint8_t emblem;
};
inline constexpr auto kWallFamilies = std::to_array<WallFamilyNames>({
    {WallFamily::kSolid, "solid walls", "solid wall", "#5555ff", 23},
    {WallFamily::kDouble, "double walls", "double wall", "#55ffff", 17},
});

}  // namespace tavro::level_tool

#pragma once
// The five start markers as the tool names them, and the cells their start bytes fall on.

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/level.h"

namespace tavro::level_tool {

struct Marker {
  std::string_view id;     // the object's name in a Tiled map
  std::string_view title;  // in messages
  std::uint8_t& x;
  std::uint8_t& y;
};

// In the order of the level files: the Mok, then ghosts a to d.
inline const std::array<Marker, 5> kMarkers = {{
    {"mok", "the Mok", MokX, MokY},
    {"ghost_a", "ghost a", GaX, GaY},
    {"ghost_b", "ghost b", GbX, GbY},
    {"ghost_c", "ghost c", GcX, GcY},
    {"ghost_d", "ghost d", GdX, GdY},
}};

// A cell, column X and row Y counted from 1. A start can fall on columns 21 and 22, to the
// right of the grid.
struct Cell {
  int x;
  int y;
  bool operator==(const Cell&) const = default;
};

// The cell that holds a start position, as the editor draws it: the game pixel's cell.
inline int StartCellOf(std::uint8_t position) { return position / kGamePixelsPerCell + 1; }
inline Cell StartCell(const Marker& m) { return {StartCellOf(m.x), StartCellOf(m.y)}; }

inline bool InGrid(Cell c) { return c.x >= 1 && c.x <= kColumns && c.y >= 1 && c.y <= kRows; }

}  // namespace tavro::level_tool

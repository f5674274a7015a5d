#pragma once
// The five start markers under the tool's names, and the cells their start bytes fall on.

#include <array>
#include <cstdint>
#include <string_view>

#include "level/level.h"

namespace tavro::level_tool {

using Marker = StartMarker;
inline constexpr const auto& kMarkers = kStartMarkers;

// A cell, column X and row Y counted from 1. A start can fall on columns 21 and 22, to the
// right of the grid.
struct Cell {
  int x;
  int y;
  bool operator==(const Cell&) const = default;
};

// The cell that holds a start, as the editor draws it.
inline Cell StartCell(const Marker& m) { return {StartCellOf(m.x), StartCellOf(m.y)}; }

inline bool InGrid(Cell c) { return c.x >= 1 && c.x <= kColumns && c.y >= 1 && c.y <= kRows; }

}  // namespace tavro::level_tool

/*
 * Prints the level in the model as text, changing nothing in it: the starts with any trouble they
 * have, then a tally of the codes and the pellet total.
 */
#include "tool/forms/info.h"

#include <array>
#include <iomanip>

#include "tool/common/bloc_codes.h"
#include "tool/common/markers.h"

namespace tavro::level_tool {

void DescribeLevel(std::ostream& out) {
  out << "starts (column,row):\n";
  for (const Marker& m : kMarkers) {
    const Cell c = StartCell(m);
    // The stream stays left-aligned until told otherwise, so it is set back to right for the
    // number columns below.
    out << "  " << std::left << std::setw(8) << m.id << std::right << " " << c.x << "," << c.y;
    if (m.x % kGamePixelsPerCell != 0 || m.y % kGamePixelsPerCell != 0)
      out << "  start bytes " << +m.x << "," << +m.y << ", not multiples of " << kGamePixelsPerCell;
    if (!InGrid(c)) out << "  outside the grid";
    out << "\n";
  }

  // One counter for each value a byte can have, so any code is a valid index.
  std::array<unsigned, 256> counts{};
  unsigned pellets = 0;
  for (const std::uint8_t code : Level.cells) {
    ++counts[code];
    pellets += IsPellet(code) ? 1 : 0;
  }
  out << "cells by code (code, cells, tile):\n";
  for (std::size_t code = 0; code < counts.size(); ++code) {
    if (counts[code] == 0) continue;
    out << std::setw(6) << code << std::setw(6) << counts[code] << "  "
        << CodeName(static_cast<std::uint8_t>(code)) << "\n";
  }
  out << "pellets: " << pellets << "\n";
}

}  // namespace tavro::level_tool

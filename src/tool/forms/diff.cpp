/*
 * Compares two level files byte by byte and prints a line for each cell or start marker that
 * differs. Both must hold kCells bytes and then two bytes for each marker, a length the caller has
 * to ensure.
 */
#include "tool/forms/diff.h"

#include <cstdint>
#include <string>

#include "tool/common/bloc_codes.h"
#include "tool/common/markers.h"

namespace tavro::level_tool {

namespace {

std::string Code(std::uint8_t code) {
  return std::to_string(code) + " (" + std::string(CodeName(code)) + ")";
}

std::string Pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

bool DiffLevels(std::string_view before, std::string_view after, std::ostream& out) {
  bool differ = false;
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      const std::size_t at = CellIndex(x, y);
      // Through uint8_t, because a plain char may be signed and codes above 127 would turn
      // negative.
      const auto a = static_cast<std::uint8_t>(before[at]);
      const auto b = static_cast<std::uint8_t>(after[at]);
      if (a == b) continue;
      out << Pair(x, y) << ": " << Code(a) << " -> " << Code(b) << "\n";
      differ = true;
    }
  }
  for (std::size_t i = 0; i < kMarkers.size(); ++i) {
    // Each marker has its x byte, then its y byte, after the cells: marker 2 is at kCells + 4.
    const std::size_t at = kCells + 2 * i;
    const auto ax = static_cast<std::uint8_t>(before[at]);
    const auto ay = static_cast<std::uint8_t>(before[at + 1]);
    const auto bx = static_cast<std::uint8_t>(after[at]);
    const auto by = static_cast<std::uint8_t>(after[at + 1]);
    // The bytes are compared, not the cells, so a shift inside one cell is reported too.
    if (ax == bx && ay == by) continue;
    out << kMarkers[i].id << ": " << Pair(StartCellOf(ax), StartCellOf(ay)) << " -> "
        << Pair(StartCellOf(bx), StartCellOf(by)) << " (bytes " << Pair(ax, ay) << " -> "
        << Pair(bx, by) << ")\n";
    differ = true;
  }
  return differ;
}

}  // namespace tavro::level_tool

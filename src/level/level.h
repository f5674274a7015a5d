#pragma once
// The level model: the one level in memory and the editor state around it. Like the rest of
// the program's state these are variables that live from start to end, read and written by
// name wherever they are needed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/checked.h"

namespace tavro {

inline constexpr std::uint16_t kColumns = 20;
inline constexpr std::uint16_t kRows = 22;
inline constexpr std::size_t kCells = kColumns * kRows;

// Bloc codes with a meaning of their own to the editor.
inline constexpr std::uint8_t kDot = 11;
inline constexpr std::uint8_t kPowerDot = 16;
inline constexpr std::uint8_t kLastCode = 23;

// A dot or a power dot: what the Mok eats.
inline constexpr bool IsPellet(std::uint8_t code) { return code == kDot || code == kPowerDot; }

// One game cell is 12 x 12 game pixels; start positions are kept in game pixels.
inline constexpr std::uint16_t kGamePixelsPerCell = 12;

// The column or row, counted from 1, of the cell that holds a start position: its game
// pixel's cell. A start can fall on columns 21 and 22, to the right of the grid.
inline constexpr std::uint16_t StartCellOf(std::uint8_t position) {
  return static_cast<std::uint16_t>(position / kGamePixelsPerCell + 1);
}

// The byte of cell (X, Y), X and Y counted from 1, in the grid's block: cells are stored
// column by column. The binary level file holds the block as it is.
inline constexpr std::size_t CellIndex(int x, int y) {
  return static_cast<std::size_t>((x - 1) * kRows + (y - 1));
}

// The grid of bloc codes, kColumns x kRows.
struct Grid {
  std::array<std::uint8_t, kCells> cells{};

  // Cell (X, Y), X = 1..20, Y = 1..22; any other index is fatal error 201.
  std::uint8_t& operator()(std::uint16_t x, std::uint16_t y, Where where = Where::current()) {
    RangeCheck(x, 1, kColumns, where);
    RangeCheck(y, 1, kRows, where);
    return cells[CellIndex(x, y)];
  }
};

extern Grid Level;

// Start positions in game pixels, in the order the level files keep them: the Mok, then
// ghosts a, b, c and d, X before Y.
extern std::uint8_t MokX, MokY, GaX, GaY, GbX, GbY, GcX, GcY, GdX, GdY;

// The five start markers, in that order, which is also the order they are drawn in: a later
// marker hides an earlier one on the same cell.
struct StartMarker {
  std::uint8_t& x;
  std::uint8_t& y;
  std::uint8_t colour;     // the base of the sprite's colour (MarkerIndex)
  std::string_view id;     // the object's name in a map file
  std::string_view title;  // in messages
};
inline constexpr auto kStartMarkers = std::to_array<StartMarker>({
    {MokX, MokY, 10, "mok", "the Mok"},
    {GaX, GaY, 40, "ghost_a", "ghost a"},
    {GbX, GbY, 50, "ghost_b", "ghost b"},
    {GcX, GcY, 60, "ghost_c", "ghost c"},
    {GdX, GdY, 70, "ghost_d", "ghost d"},
});

// The ten start bytes in file order.
inline constexpr std::array<std::uint8_t*, 2 * kStartMarkers.size()> kStartBytes = [] {
  std::array<std::uint8_t*, 2 * kStartMarkers.size()> bytes{};
  for (std::size_t m = 0; m < kStartMarkers.size(); ++m) {
    bytes[2 * m] = &kStartMarkers[m].x;
    bytes[2 * m + 1] = &kStartMarkers[m].y;
  }
  return bytes;
}();

extern std::uint16_t Edit_X;  // cursor column, 1..20
extern std::uint16_t Edit_Y;  // cursor row, 1..22
extern std::uint8_t Current;  // the bloc code Enter stamps, 0..23
extern bool Quit;

extern std::string StrFile1;  // the assembler source file: the argument and ".LEV"
extern std::string StrFile2;  // the binary level file: the argument and ".RAW"

// The counters that every walk over the grid uses; no walk runs inside another.
extern std::uint16_t I, J;

}  // namespace tavro

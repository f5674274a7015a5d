/*
 * Storage for the level model, zeroed or empty at program start, and the range-checked cell
 * lookup: cell (2, 1) is byte 22.
 */
#include "editor/level.h"

namespace tavro {

Grid Level;
std::uint8_t MokX, MokY, GaX, GaY, GbX, GbY, GcX, GcY, GdX, GdY;
std::uint16_t Edit_X, Edit_Y;
std::uint8_t Current;
bool Quit;
std::string StrFile1, StrFile2;
std::uint16_t I, J;

std::uint8_t& Grid::operator()(std::uint16_t x, std::uint16_t y, Where where) {
  RangeCheck(x, 1, kColumns, where);
  RangeCheck(y, 1, kRows, where);
  return cells[(x - 1) * kRows + (y - 1)];
}

}  // namespace tavro

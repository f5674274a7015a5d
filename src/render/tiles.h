#pragma once
// The tile set: each bloc code 1..23 as its 8 x 8 picture in the frame buffer. The caller
// gives the tile's top-left corner and a base colour; each family of codes derives its
// palette index from the base (walls C, wall ends C + 1, double lines and the crossing
// C + 5) or uses a fixed one (25 for the dot, 26 for the power dot). Codes 0 and 24..255
// draw nothing. A pattern sets only its own pixels: the rest of the square keeps what it had.
//
// Each pixel is checked just before it is plotted: the corner plus the offset in unsigned
// 16-bit arithmetic (fatal error 215), then a derived colour above 255 (fatal error 201, so
// on the tile's first pixel, before any of it is drawn), then PutPixel's own checks. A tile
// whose checks all pass is drawn a row at a time, with the same result.

#include <cstdint>

namespace tavro {

// The base colours of the grid's tiles and of the cursor's tile.
inline constexpr std::uint8_t kGridColour = 2;
inline constexpr std::uint8_t kCursorColour = 5;

// Every cell (X, Y) of the level, just as DrawBloc(8 X, 8 Y, Level(X, Y), kGridColour) draws
// it, onto a frame that is black under the grid, as ClearScreen leaves it: each square is
// stored whole, its pixels that the picture leaves alone black.
void DrawGrid();

void DrawBloc(std::uint16_t x, std::uint16_t y, std::uint8_t code, std::uint8_t colour);

// The four-way crossing, code 23, in colour + 5.
void PutBloc23(std::uint16_t x, std::uint16_t y, std::uint8_t colour);

}  // namespace tavro

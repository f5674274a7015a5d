#include "render/tiles.h"

#include "editor/level.h"
#include "platform/checked.h"
#include "render/frame_buffer.h"
#include "render/tile_patterns.h"

namespace tavro {

namespace {

inline constexpr std::uint8_t kDotColour = 25;
inline constexpr std::uint8_t kPowerDotColour = 26;

// A family's palette index, before it is checked to fit in a byte.
long TileColour(std::uint8_t code, std::uint8_t base) {
  if (code == kDot) return kDotColour;
  if (code == kPowerDot) return kPowerDotColour;
  if (code <= 10) return base;             // solid walls
  if (code <= 15) return long{base} + 1;  // wall ends
  return long{base} + 5;                  // double lines and the crossing
}

// Pixel by pixel, every sum checked just before its pixel: a colour that is too high fails
// before the tile's first pixel is set, and a pixel that fails leaves the pixels before it
// drawn. Out of line, so that the tile drawn a row at a time pays nothing for it.
[[gnu::noinline]] void DrawPixels(std::uint16_t x, std::uint16_t y, std::uint8_t code,
                                  std::uint8_t base) {
  ForEachSetPixel(kTilePatterns[code - 1], [&](std::uint16_t dx, std::uint16_t dy) {
    const std::uint16_t px = Add16(x, dx);
    const std::uint16_t py = Add16(y, dy);
    PutPixel(px, py, ToByte(TileColour(code, base)));
  });
}

// Where no check can fail, the tile goes in a row at a time.
void DrawPattern(std::uint16_t x, std::uint16_t y, std::uint8_t code, std::uint8_t base) {
  const long colour = TileColour(code, base);
  if (colour <= 255 && PutPicture(x, y, kTileMasks[code - 1], static_cast<std::uint8_t>(colour)))
    return;
  DrawPixels(x, y, code, base);
}

}  // namespace

void DrawBloc(std::uint16_t x, std::uint16_t y, std::uint8_t code, std::uint8_t colour) {
  if (code == 23) {
    PutBloc23(x, y, colour);
  } else if (code >= 1 && code <= 22) {
    DrawPattern(x, y, code, colour);
  }
}

void PutBloc23(std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  DrawPattern(x, y, 23, colour);
}

}  // namespace tavro

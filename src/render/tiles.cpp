#include "render/tiles.h"

#include <array>
#include <cstring>

#include "level/level.h"
#include "platform/checked.h"
#include "render/frame_buffer.h"
#include "render/tile_patterns.h"

namespace tavro {

namespace {

inline constexpr std::uint8_t kDotColour = 25;
inline constexpr std::uint8_t kPowerDotColour = 26;

// A family's palette index, before it is checked to fit in a byte.
constexpr long TileColour(std::uint8_t code, std::uint8_t base) {
  if (code == kDot) return kDotColour;
  if (code == kPowerDot) return kPowerDotColour;
  if (code <= 10) return base;            // solid walls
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

// The grid's tiles as the bytes of their rows, in the grid's colours, 0 (black) where the
// picture leaves a pixel alone; entry 0 stands for every code without a picture.
const std::array<RowMasks, kLastCode + 1> kGridTileRows = [] {
  std::array<RowMasks, kLastCode + 1> tiles{};
  for (std::uint8_t code = 1; code <= kLastCode; ++code) {
    const auto colour = static_cast<std::uint64_t>(TileColour(code, kGridColour));
    for (int dy = 0; dy < kPatternSize; ++dy)
      tiles[code][dy] = (0x0101010101010101u * colour) & kTileMasks[code - 1][dy];
  }
  return tiles;
}();

// Why the grid is drawn without the checks: every colour fits in a byte, and the last byte
// of the last cell lies in the frame, so no sum or index on the way to a pixel can fail.
static_assert([] {
  for (std::uint8_t code = 1; code <= kLastCode; ++code)
    if (TileColour(code, kGridColour) > 255) return false;
  return true;
}());
static_assert((kPatternSize * (kRows + 1) - 1) * kScreenWidth + kPatternSize * (kColumns + 1) - 1 <
              kFrameBytes);

}  // namespace

void DrawGrid() {
  // A pixel row at a time across the whole grid: the stores in address order take about a
  // fifth less time than a tile at a time down each column.
  for (J = 1; J <= kRows; ++J) {
    std::array<const RowMasks*, kColumns> tiles;
    for (I = 1; I <= kColumns; ++I) {
      const std::uint8_t code = Level(I, J);
      tiles[I - 1] = &kGridTileRows[code <= kLastCode ? code : 0];
    }
    std::uint8_t* row = Buffer + kPatternSize * (J * kScreenWidth + 1);
    for (int dy = 0; dy < kPatternSize; ++dy, row += kScreenWidth)
      for (int i = 0; i < kColumns; ++i)
        std::memcpy(row + kPatternSize * i, &(*tiles[i])[dy], sizeof(std::uint64_t));
  }
}

void DrawBloc(std::uint16_t x, std::uint16_t y, std::uint8_t code, std::uint8_t colour) {
  // The last code has a routine of its own; every code before it is a plain pattern.
  if (code == kLastCode) {
    PutBloc23(x, y, colour);
  } else if (code >= 1 && code < kLastCode) {
    DrawPattern(x, y, code, colour);
  }
}

void PutBloc23(std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  DrawPattern(x, y, kLastCode, colour);
}

}  // namespace tavro

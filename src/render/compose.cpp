#include "render/compose.h"

#include "level/level.h"
#include "platform/checked.h"
#include "platform/video.h"
#include "render/frame_buffer.h"
#include "render/pattern.h"
#include "render/tiles.h"

namespace tavro {

// clang-format off
constexpr Pattern kMokSprite = {
    "#......#",
    "#.#.#..#",
    "#......#",
    "#.####.#",
    "#.####.#",
    "#......#",
    "#......#",
    "########",
};
// clang-format on

namespace {

constexpr RowMasks kMokMasks = MasksOf(kMokSprite);

inline constexpr std::uint16_t kCellPixels = 8;

// A start position in game pixels as the screen coordinate of its cell's corner. For any
// byte this is at most 176, so the checks cannot fail.
std::uint8_t MarkerCoordinate(std::uint8_t position) {
  return ToByte(Mul16(StartCellOf(position), kCellPixels));
}

}  // namespace

void PutMok(std::uint8_t x, std::uint8_t y, std::uint8_t colour) {
  // Where no check can fail, the sprite goes in a row at a time; else pixel by pixel, so
  // that the first check that fails is the one met.
  const long index = MarkerIndex(colour);
  if (index <= 255 && PutPicture(x, y, kMokMasks, static_cast<std::uint8_t>(index))) return;
  ForEachSetPixel(kMokSprite, [&](std::uint16_t dx, std::uint16_t dy) {
    PutPixel(x + dx, y + dy, ToByte(MarkerIndex(colour)));
  });
}

void ComposeFrame() {
  ClearScreen();
  DrawGrid();
  DrawBloc(Mul16(kCellPixels, Edit_X), Mul16(kCellPixels, Edit_Y), Current, kCursorColour);
  for (const StartMarker& m : kStartMarkers) {
    const std::uint8_t x = MarkerCoordinate(m.x);
    const std::uint8_t y = MarkerCoordinate(m.y);
    PutMok(x, y, m.colour);
  }
  PresentFrame(Buffer);
}

void HideCursor() {
  Edit_X = 1;
  Edit_Y = 1;
  Current = 0;
}

}  // namespace tavro

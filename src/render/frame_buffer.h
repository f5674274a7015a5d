#pragma once
// The off-screen frame buffer that all drawing goes into: 65000 bytes, of which the first
// 64000 are one frame of 320 x 200 palette indices, row by row. Pixels are set one at a
// time with the index arithmetic checked, or an 8 x 8 picture a row at a time where no
// pixel's check could fail; the frame is cleared in one fill.

#include <cstdint>
#include <cstring>

#include "platform/video.h"
#include "render/pattern.h"

namespace tavro {

// The heap block is larger than a frame; the bytes after the frame are never drawn.
inline constexpr int kBufferSize = 65000;

// Allocated by program entry for the whole run.
extern std::uint8_t* Buffer;

// Sets byte y * 320 + x to colour. The product and the sum are unsigned 16-bit and an
// overflow is fatal error 215, so x is not held to the row: x = 320 is the next row's first
// pixel. An index past the end of the block is fatal error 201, and nothing is written.
void PutPixel(std::uint16_t x, std::uint16_t y, std::uint8_t colour);

// Sets the pixels of an 8 x 8 picture with its top-left corner at (x, y) in one colour, just
// as PutPixel(x + dx, y + dy, colour) for each set pixel would, and returns true, when every
// pixel of the square passes PutPixel's checks. Otherwise it draws nothing and returns
// false: the caller then sets the pixels one by one, so that the check that fails is met
// where PutPixel alone would meet it, after the pixels before it.
inline bool PutPicture(std::uint16_t x, std::uint16_t y, const RowMasks& rows,
                       std::uint8_t colour) {
  // The last byte of the square is the highest index of any of its pixels; below the end of
  // the block, every product and sum on the way to any pixel fits in 16 bits as well.
  const std::uint32_t last = (std::uint32_t{y} + 7) * kScreenWidth + x + 7;
  if (last >= kBufferSize) return false;
  const std::uint64_t fill = 0x0101010101010101u * colour;
  std::uint8_t* row = Buffer + std::uint32_t{y} * kScreenWidth + x;
#pragma GCC unroll 8
  for (const std::uint64_t mask : rows) {
    std::uint64_t bytes;
    std::memcpy(&bytes, row, sizeof bytes);
    bytes = (bytes & ~mask) | (fill & mask);
    std::memcpy(row, &bytes, sizeof bytes);
    row += kScreenWidth;
  }
  return true;
}

// The frame's 64000 bytes become 0, black; the rest of the block is left as it is.
void ClearScreen();

}  // namespace tavro

#pragma once
// The off-screen frame buffer that all drawing goes into: 65000 bytes, of which the first
// 64000 are one frame of 320 x 200 palette indices, row by row. Pixels are set one at a
// time with the index arithmetic checked, and the frame is cleared in one fill.

#include <cstdint>

namespace tavro {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBytes = kScreenWidth * kScreenHeight;
// The heap block is larger than a frame; the bytes after the frame are never drawn.
inline constexpr int kBufferSize = 65000;

// Allocated by program entry for the whole run.
extern std::uint8_t* Buffer;

// Sets byte y * 320 + x to colour. The product and the sum are unsigned 16-bit and an
// overflow is fatal error 215, so x is not held to the row: x = 320 is the next row's first
// pixel. An index past the end of the block is fatal error 201, and nothing is written.
void PutPixel(std::uint16_t x, std::uint16_t y, std::uint8_t colour);

// The frame's 64000 bytes become 0, black; the rest of the block is left as it is.
void ClearScreen();

}  // namespace tavro

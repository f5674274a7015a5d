#pragma once
// The off-screen frame buffer that all drawing goes into: 65000 bytes, of which the first
// 64000 are one frame of 320 x 200 palette indices, row by row.

#include <cstdint>

namespace tavro {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBytes = kScreenWidth * kScreenHeight;
// The heap block is larger than a frame; the bytes after the frame are never drawn.
inline constexpr int kBufferSize = 65000;

// Allocated by program entry for the whole run.
extern std::uint8_t* Buffer;

}  // namespace tavro

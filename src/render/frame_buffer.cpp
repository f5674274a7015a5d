#include "render/frame_buffer.h"

#include <cstring>

#include "platform/checked.h"
#include "platform/fatal.h"

namespace tavro {

std::uint8_t* Buffer = nullptr;

void PutPixel(std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  const std::uint16_t index = Add16(Mul16(y, kScreenWidth), x);
  // Unlike DOS: [buffer-end] the 16-bit checks let through indices up to 65535, beyond the
  // 65000-byte block; such a pixel is refused instead of written past it.
  if (index >= kBufferSize) RunError(kErrorRangeCheck);
  Buffer[index] = colour;
}

void ClearScreen() { std::memset(Buffer, 0, kFrameBytes); }

}  // namespace tavro

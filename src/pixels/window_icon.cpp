#include "pixels/window_icon.h"

#include <cstddef>

#include "pixels/palette.h"
#include "render/icon.h"

namespace tavro {

std::vector<std::uint32_t> IconPixels(int size) {
  const std::vector<std::uint8_t> indices = IconIndices(size);
  std::vector<std::uint32_t> pixels(indices.size());
  ToArgb8888(indices.data(), size, size, pixels.data(),
             size * static_cast<int>(sizeof(std::uint32_t)));
  return pixels;
}

}  // namespace tavro

/*
 * Enlarges the kMokSprite pattern into a square ARGB8888 image, the first start marker's colour on
 * palette entry 0.
 */
#include "platform/host/window_icon.h"

#include <cstddef>

#include "level/level.h"
#include "platform/host/palette.h"
#include "render/compose.h"

namespace tavro {

std::vector<std::uint32_t> IconPixels(int size) {
  const auto& palette = Argb8888Palette();
  const std::uint32_t mok = palette[static_cast<std::size_t>(MarkerIndex(kStartMarkers[0].colour))];
  const std::uint32_t black = palette[0];
  // The size must be a positive multiple of kPatternSize: a smaller one makes block 0, a divisor
  // below, and a remainder yields sprite indices of kPatternSize or more.
  const int block = size / kPatternSize;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) *
                                    static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool set =
          kMokSprite[static_cast<std::size_t>(y / block)][static_cast<std::size_t>(x / block)] ==
          '#';
      pixels[static_cast<std::size_t>(y * size + x)] = set ? mok : black;
    }
  }
  return pixels;
}

}  // namespace tavro

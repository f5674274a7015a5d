/*
 * Enlarges the 8 x 8 Mok sprite to a square of palette indices by mapping each output pixel back
 * to the sprite pixel it falls in.
 */
#include "render/icon.h"

#include <cstddef>

#include "level/level.h"
#include "render/compose.h"

namespace tavro {

std::vector<std::uint8_t> IconIndices(int size) {
  const auto mok = static_cast<std::uint8_t>(MarkerIndex(kStartMarkers[0].colour));
  // With size 32 a block is 4 pixels wide, so x = 31 reads sprite column 7.
  const int block = size / kPatternSize;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(size) *
                                    static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool set =
          kMokSprite[static_cast<std::size_t>(y / block)][static_cast<std::size_t>(x / block)] ==
          '#';
      indices[static_cast<std::size_t>(y * size + x)] = set ? mok : 0;
    }
  }
  return indices;
}

}  // namespace tavro

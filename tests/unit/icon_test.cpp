#include "render/icon.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace tavro {
namespace {

// The Mok's start marker, drawn in index 15 (its base colour 10, plus the sprites' 5).
// clang-format off
constexpr const char* kMarker[] = {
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

TEST(Icon, IsTheMoksMarkerInItsIndexOnBlackAtEverySize) {
  for (const int size : {8, 16, 24, 48}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<std::uint8_t> icon = IconIndices(size);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
    const int block = size / 8;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        ASSERT_EQ(icon[static_cast<std::size_t>(y * size + x)],
                  kMarker[y / block][x / block] == '#' ? 15 : 0)
            << "pixel " << x << "," << y;
  }
}

}  // namespace
}  // namespace tavro

#pragma once
// An 8 x 8 picture as the program holds it: eight rows, top row first, each eight
// characters from left to right, '#' for a pixel that is set and '.' for one left alone.

#include <array>
#include <cstdint>
#include <string_view>

namespace tavro {

inline constexpr int kPatternSize = 8;

using Pattern = std::array<std::string_view, kPatternSize>;

// Calls f(dx, dy) for every set pixel, row by row from the top, each row from the left.
template <typename F>
void ForEachSetPixel(const Pattern& pattern, F&& f) {
  for (std::uint16_t dy = 0; dy < kPatternSize; ++dy)
    for (std::uint16_t dx = 0; dx < kPatternSize; ++dx)
      if (pattern[dy][dx] == '#') f(dx, dy);
}

}  // namespace tavro

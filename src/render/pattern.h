#pragma once
// An 8 x 8 picture as the program holds it: eight rows, top row first, each eight
// characters from left to right, '#' for a pixel that is set and '.' for one left alone;
// and the same picture as row masks, for drawing a row at a time.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavro {

inline constexpr int kPatternSize = 8;

// Not constexpr on purpose: the compiler's error at a row that calls it names the fault.
void PatternRowIsNotEightCharactersOfHashAndDot();

// One row of a picture, made while compiling from a literal of exactly eight characters,
// each '#' or '.'; any other row stops the build. A picture of fewer rows does not build
// either, as a row has no default.
class PatternRow {
 public:
  template <std::size_t N>
  consteval PatternRow(const char (&row)[N]) : text_(row, N - 1) {
    if (text_.size() != kPatternSize) PatternRowIsNotEightCharactersOfHashAndDot();
    for (const char c : text_)
      if (c != '#' && c != '.') PatternRowIsNotEightCharactersOfHashAndDot();
  }
  constexpr char operator[](std::size_t dx) const { return text_[dx]; }

 private:
  std::string_view text_;
};

using Pattern = std::array<PatternRow, kPatternSize>;

// Calls f(dx, dy) for every set pixel, row by row from the top, each row from the left.
template <typename F>
void ForEachSetPixel(const Pattern& pattern, F&& f) {
  for (std::uint16_t dy = 0; dy < kPatternSize; ++dy)
    for (std::uint16_t dx = 0; dx < kPatternSize; ++dx)
      if (pattern[dy][dx] == '#') f(dx, dy);
}

// Row dy of a picture as the eight bytes it covers in the frame buffer, in memory order:
// byte dx is 0xFF where pixel (dx, dy) is set, 0 where it is left alone.
using RowMasks = std::array<std::uint64_t, kPatternSize>;

constexpr RowMasks MasksOf(const Pattern& pattern) {
  RowMasks masks{};
  for (int dy = 0; dy < kPatternSize; ++dy) {
    std::array<std::uint8_t, kPatternSize> bytes{};
    for (int dx = 0; dx < kPatternSize; ++dx) bytes[dx] = pattern[dy][dx] == '#' ? 0xFF : 0;
    masks[dy] = std::bit_cast<std::uint64_t>(bytes);
  }
  return masks;
}

}  // namespace tavro

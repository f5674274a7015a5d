#pragma once
// PNG pictures decoded to 8-bit RGBA, for comparing what the tool draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::testing {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row

  // The pixel as 0xRRGGBBAA.
  std::uint32_t At(int x, int y) const;
};

// Nothing when the file is not a PNG that libpng can read.
std::optional<Picture> ReadPng(const std::string& path);

// For EXPECT_TRUE: the picture with text at `path` is the golden picture's size, and differs
// from it only by antialiasing's shades: in at most 32 pixels, by at most 32 a channel.
// Where two glyphs' edges overlap, renderers may add their coverage or lay one over the
// other; any change of layout, font, size, colour or hinting differs in far more. On a
// failure the picture is kept beside the golden one (golden.h).
::testing::AssertionResult TextMatchesGolden(const std::string& path, const std::string& golden);

}  // namespace tavro::testing

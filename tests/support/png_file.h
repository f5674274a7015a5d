#pragma once
// PNG pictures decoded to 8-bit RGBA, for comparing what the tool draws.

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

}  // namespace tavro::testing

/*
 * Turns the marker sprite's palette indices into true-colour pixels on a transparent background,
 * and writes the same picture as SVG text. IconSvg works from the pixels of IconPixels, so one
 * rule decides what is transparent in both.
 */
#include "pixels/window_icon.h"

#include <cstddef>
#include <cstdio>

#include "pixels/palette.h"
#include "render/icon.h"
#include "render/pattern.h"

namespace tavro {

std::vector<std::uint32_t> IconPixels(int size) {
  const std::vector<std::uint8_t> indices = IconIndices(size);
  std::vector<std::uint32_t> pixels(indices.size());
  // Rows are packed without gaps, 4 bytes a pixel: at size 16 the pitch is 64. Clearing goes by
  // index, not colour, so black from another index stays opaque.
  ToArgb8888(indices.data(), size, size, pixels.data(),
             size * static_cast<int>(sizeof(std::uint32_t)));
  // The black around the sprite is the screen's, not the marker's.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (indices[i] == 0) pixels[i] = 0;
  return pixels;
}

std::string IconSvg() {
  const std::vector<std::uint32_t> pixels = IconPixels(kPatternSize);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 " +
      std::to_string(kPatternSize) + " " + std::to_string(kPatternSize) +
      "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < kPatternSize; ++y) {
    for (int x = 0; x < kPatternSize; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * kPatternSize + x)];
      if ((p >> 24) == 0) continue;
      // Seven characters and the terminating null: 0xFFFF5555 loses its alpha and becomes
      // "#ff5555".
      char colour[8];
      std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(p & 0xFFFFFF));
      svg += "  <rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
             "\" width=\"1\" height=\"1\" fill=\"" + colour + "\"/>\n";
    }
  }
  return svg + "</svg>\n";
}

}  // namespace tavro

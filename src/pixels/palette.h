#pragma once
// The colours of the 256 palette indices: the palette the VGA BIOS loads with display mode
// 13h, as the DAC's 6-bit levels, and those levels as the 8-bit channels of a true-colour
// screen.

#include <array>
#include <cstdint>

namespace tavro {

// One palette entry; each level 0..63.
struct DacColour {
  std::uint8_t r, g, b;
};

// Entries 0..15 are the 16 text colours, 16..31 a grey ramp, 32..247 colour ramps,
// 248..255 black.
extern const std::array<DacColour, 256> kMode13Palette;

// The 8-bit channel nearest to a 6-bit level: 0 -> 0, 63 -> 255.
constexpr std::uint8_t ExpandDac(std::uint8_t level) {
  return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

// Every index as an opaque ARGB8888 pixel (0xAARRGGBB); an XRGB8888 texture takes the same
// values.
const std::array<std::uint32_t, 256>& Argb8888Palette();

// A picture of width x height palette indices, row by row, as ARGB8888 pixels in rows that
// start `pitch` bytes apart (the layout of a locked texture).
void ToArgb8888(const std::uint8_t* indices, int width, int height, void* pixels, int pitch);

}  // namespace tavro

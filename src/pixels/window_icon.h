#pragma once
// The program's icon in true colour, for the window and the icon theme's files: the picture
// render/ draws, through the palette.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

// The sizes the icon is made in, in pixels a side: each a whole multiple of the sprite's 8.
inline constexpr std::array<int, 3> kIconSizes = {16, 32, 48};

// size x size ARGB8888 pixels, row by row, the sprite opaque on a transparent background, so
// that a panel or a file manager shows the marker on its own colours; size a multiple of 8.
std::vector<std::uint32_t> IconPixels(int size);

// The same picture as a scalable SVG image: one square a sprite pixel, in the sprite's colour.
std::string IconSvg();

}  // namespace tavro

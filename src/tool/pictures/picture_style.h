#pragma once
// What the pictures of levels share, so that a sheet and the picture of a change look alike:
// the colour of a pixel, the frame around and between the levels' pictures, and the labels'
// text.

#include <cstdint>

namespace tavro::level_tool {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A grey that no picture of the editor's palette is mistaken for at a glance.
inline constexpr Rgb kFrameGrey{128, 128, 128};
// The frame's width around and between the pictures, in pixels.
inline constexpr int kFrameWidth = 2;

// A level's name, white on black, wrapped over at most kNameLines lines.
inline constexpr Rgb kLabelBackground{0, 0, 0};
inline constexpr Rgb kNameColour{255, 255, 255};
inline constexpr int kNameLines = 2;
// The labels' text size in pixels at scale 1.
inline constexpr int kLabelPixels = 10;

}  // namespace tavro::level_tool

#pragma once
// Pictures of the editor's frames and of its tile set, in the colours of the mode 13h
// palette.

#include <cstdint>

#include "tool/pictures/png.h"

namespace tavro::level_tool {

// A frame of 320 x 200 palette indices as RGB, each pixel `scale` times as wide and tall.
// With `aspect` the picture has the 4:3 shape of the DOS screen: every row is 1.2 times
// as tall (at scale 1, one row in five is shown twice). The rows and columns repeated are
// those the editor's window repeats at the same size.
Image FrameImage(const std::uint8_t* frame, int scale, bool aspect);

// Tiles 1..23 side by side, drawn as the grid draws them (base colour 2), then the five start
// markers' sprites as the editor draws them, on a transparent background. Draws in the frame
// buffer.
Image TilesetImage();

}  // namespace tavro::level_tool

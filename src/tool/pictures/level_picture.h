#pragma once
// The part of the editor's frame that shows a level, with cells marked: what a sheet, a diff
// picture and a gallery show of each level.

#include <cstdint>
#include <vector>

#include "tool/common/markers.h"
#include "tool/pictures/picture_style.h"
#include "tool/pictures/png.h"

namespace tavro::level_tool {

// A rectangle of the 320 x 200 frame, in its pixels.
struct FrameArea {
  int left, top, width, height;
};

// The grid, and the columns right of it up to `last_column` (20..22), where a start off the
// grid is drawn.
FrameArea LevelArea(int last_column);
// The editor's whole picture.
FrameArea ScreenArea();

// The rightmost column a start of the level in the model is drawn on, at least the grid's.
int LastMarkerColumn();

// A cell outlined in a colour of its own.
struct CellMark {
  Cell cell;
  Rgb colour;
};

// The size of the area's picture, each pixel `scale` times as wide and tall, and with
// `aspect` in the 4:3 shape of the screen (as FrameImage makes them).
int PictureWidth(const FrameArea& area, int scale);
int PictureHeight(const FrameArea& area, int scale, bool aspect);

// The area of the frame of palette indices, each mark's cell outlined one frame pixel wide,
// into `into` (RGB) with its top left corner at (left, top).
void DrawArea(const std::uint8_t* frame, const FrameArea& area, int scale, bool aspect,
              const std::vector<CellMark>& marks, Image& into, int left, int top);

// `from` into `into` with its top left corner at (left, top), cut at `into`'s edges; both RGB.
void Paste(const Image& from, Image& into, int left, int top);

// The same as a picture of its own.
Image AreaImage(const std::uint8_t* frame, const FrameArea& area, int scale, bool aspect,
                const std::vector<CellMark>& marks);

}  // namespace tavro::level_tool

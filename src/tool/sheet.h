#pragma once
// A contact sheet: several levels' pictures in one, in rows of a given number of columns,
// each in a thin frame.

#include "tool/png.h"
#include "tool/tool_platform.h"

namespace tavro::level_tool {

struct SheetPlace {
  int row;     // from 1, top to bottom
  int column;  // from 1, left to right
};

class SheetBuilder {
 public:
  // Room for `count` pictures of the frame at `scale` (as FrameImage draws it), `columns`
  // to a row.
  SheetBuilder(int count, int columns, int scale, bool aspect);

  // Draws the level in the model as the editor does and puts it in the next place.
  SheetPlace Add(const CaptureVideo& video);
  const Image& image() const { return image_; }

  // The frame's width between and around the pictures, in pixels.
  static constexpr int kFrame = 2;

 private:
  int columns_, scale_;
  bool aspect_;
  int added_ = 0;
  Image image_;
};

}  // namespace tavro::level_tool

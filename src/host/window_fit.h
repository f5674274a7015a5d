#pragma once
// Where the window opens: the largest whole multiple of 320 x 240 whose frame (the window
// manager's borders around it) fits the work area, the frame centred in the work area, so
// that each frame pixel is a whole number of screen pixels wide on the PC screen's 4:3 shape;
// on a screen too small for that, the largest 4:3 window that fits.

namespace tavro {

struct ScreenRect {
  int x, y, w, h;
};

// The thickness of the window manager's frame on each side; all 0 for none.
struct FrameBorders {
  int top, left, bottom, right;
};

// The window's own area, inside its frame, in screen coordinates. Where not even 320 x 240
// fits with the frame, the window is the largest 4:3 size that does (a multiple of 4 x 3),
// centred the same way.
ScreenRect FitWindow(const ScreenRect& work_area, const FrameBorders& borders);

}  // namespace tavro

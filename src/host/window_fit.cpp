#include "host/window_fit.h"

#include <algorithm>

#include "platform/video.h"

namespace tavro {

// Unlike DOS: [picture] the 320 x 200 picture keeps the 4:3 shape of the screen it was made
// for, in a window: each frame pixel is a whole number of screen pixels wide.
ScreenRect FitWindow(const ScreenRect& work_area, const FrameBorders& borders) {
  const int room_w = work_area.w - borders.left - borders.right;
  const int room_h = work_area.h - borders.top - borders.bottom;
  const int scale = std::min(room_w / kScreenWidth, room_h / kShownHeight);
  int w = kScreenWidth * scale;
  int h = kShownHeight * scale;
  if (scale == 0) {
    // Unlike DOS: [tiny-screen] where not even 320 x 240 fits with its frame, the window is
    // the largest 4:3 size that does, in whole pixels, and the picture is scaled down into it
    // without smoothing: some of its rows and columns are not shown, but the window fits.
    const int unit = std::max(1, std::min(room_w / 4, room_h / 3));
    w = 4 * unit;
    h = 3 * unit;
  }
  const int frame_x = work_area.x + std::max(0, (room_w - w) / 2);
  const int frame_y = work_area.y + std::max(0, (room_h - h) / 2);
  return {frame_x + borders.left, frame_y + borders.top, w, h};
}

}  // namespace tavro

/*
 * Finds the largest whole multiple of 320 x 240 that fits a work area inside its borders, and
 * centres it.
 */
#include "platform/host/window_fit.h"

#include <algorithm>

namespace tavro {

ScreenRect FitWindow(const ScreenRect& work_area, const FrameBorders& borders) {
  const int room_w = work_area.w - borders.left - borders.right;
  const int room_h = work_area.h - borders.top - borders.bottom;
  // At least 1, even where that does not fit; room of 1900 x 1000 gives min(5, 4) = 4.
  const int scale = std::max(1, std::min(room_w / 320, room_h / 240));
  const int w = 320 * scale;
  const int h = 240 * scale;
  const int frame_x = work_area.x + std::max(0, (room_w - w) / 2);
  const int frame_y = work_area.y + std::max(0, (room_h - h) / 2);
  return {frame_x + borders.left, frame_y + borders.top, w, h};
}

}  // namespace tavro

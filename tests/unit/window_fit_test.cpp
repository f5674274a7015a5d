// Where the window opens, for the work areas and frames of real desktops.
#include "host/window_fit.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

struct FitCase {
  const char* desktop;
  ScreenRect work_area;
  FrameBorders borders;  // top, left, bottom, right
  ScreenRect window;
};

// clang-format off
const FitCase kCases[] = {
    // The frame's 20 + 5 rows once made 1920 x 1440 too tall for this screen.
    {"openbox 2560x1440", {0, 0, 2560, 1440}, {20, 1, 5, 1}, {480, 127, 1600, 1200}},
    // 960 x 720 fits the work area above the taskbar, but not with its frame.
    {"icewm 1366x768", {0, 0, 1366, 742}, {24, 5, 5, 5}, {363, 140, 640, 480}},
    // 1280 wide would leave no room for the frame's side borders.
    {"openbox 1280x1024", {0, 0, 1280, 1024}, {20, 1, 5, 1}, {160, 159, 960, 720}},
    {"no window manager", {0, 0, 1280, 1024}, {0, 0, 0, 0}, {0, 32, 1280, 960}},
    {"a panel on top and on the left", {48, 30, 1232, 994}, {20, 1, 5, 1}, {184, 174, 960, 720}},
    // Smaller than the smallest whole multiple: the largest 4:3 window whose frame fits.
    {"a tiny screen", {0, 0, 300, 200}, {20, 1, 5, 1}, {34, 20, 232, 174}},
    {"icewm 320x240", {0, 0, 320, 214}, {24, 5, 5, 5}, {38, 25, 244, 183}},
    {"no window manager 320x240", {0, 0, 320, 240}, {0, 0, 0, 0}, {0, 0, 320, 240}},
    {"a panel on the left of 320x240", {40, 0, 280, 240}, {0, 0, 0, 0}, {40, 15, 280, 210}},
    {"room for less than one 4 x 3 block", {0, 0, 3, 2}, {0, 0, 0, 0}, {0, 0, 4, 3}},
};
// clang-format on

TEST(WindowFitTest, LargestWholeMultipleWhoseFrameFitsCentredInTheWorkArea) {
  for (const FitCase& c : kCases) {
    const ScreenRect r = FitWindow(c.work_area, c.borders);
    EXPECT_EQ(r.x, c.window.x) << c.desktop;
    EXPECT_EQ(r.y, c.window.y) << c.desktop;
    EXPECT_EQ(r.w, c.window.w) << c.desktop;
    EXPECT_EQ(r.h, c.window.h) << c.desktop;
  }
}

}  // namespace
}  // namespace tavro

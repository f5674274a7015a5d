#include "host/letterbox.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(Letterbox, LargestCentredFourByThreeRectangle) {
  struct Case {
    int w, h;
    PictureRect r;
  };
  const Case cases[] = {
      {1280, 960, {0, 0, 1280, 960}},    // the window as it opens on a 1280 x 1024 screen
      {1280, 1024, {0, 32, 1280, 960}},  // that screen, full
      {1920, 1080, {240, 0, 1440, 1080}}, {1000, 700, {33, 0, 933, 700}},
      {1000, 701, {32, 0, 935, 701}},  // 934.67 wide: rounded up
      {1000, 699, {34, 0, 932, 699}},  // 932.33: rounded down
      {1000, 600, {100, 0, 800, 600}},    {100, 600, {0, 262, 100, 75}},
      {101, 600, {0, 262, 101, 76}},  // 75.75 high: rounded up
      {102, 600, {0, 261, 102, 77}},  // 76.5: rounded up
      {105, 600, {0, 260, 105, 79}},  // 78.75: rounded up
      {103, 600, {0, 261, 103, 77}},  // 77.25: rounded down
      {321, 240, {0, 0, 320, 240}},       {1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const PictureRect r = FitFourByThree(c.w, c.h);
    EXPECT_EQ(r.x, c.r.x);
    EXPECT_EQ(r.y, c.r.y);
    EXPECT_EQ(r.w, c.r.w);
    EXPECT_EQ(r.h, c.r.h);
  }
}

}  // namespace
}  // namespace tavro

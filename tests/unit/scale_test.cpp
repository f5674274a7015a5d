#include "platform/host/scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro {
namespace {

constexpr int kSourceW = 320, kSourceH = 200;
constexpr std::uint32_t kPadding = 0xDEADBEEF;

// Every source pixel names itself: row * 1000 + column + 1.
std::vector<std::uint32_t> NamedSource() {
  std::vector<std::uint32_t> source(kSourceW * kSourceH);
  for (int y = 0; y < kSourceH; ++y)
    for (int x = 0; x < kSourceW; ++x) source[y * kSourceW + x] = y * 1000 + x + 1;
  return source;
}

// Whether the centre of target pixel t of n lies in source pixel s of m.
bool CentreIn(int t, int n, int s, int m) {
  const long centre = (2L * t + 1) * m;  // in units of 1 / (2n) source pixels
  return 2L * n * s <= centre && centre < 2L * n * (s + 1);
}

TEST(NearestScale, EachTargetPixelTakesTheSourcePixelUnderItsCentre) {
  const std::pair<int, int> sizes[] = {
      {1280, 960}, {1440, 1080}, {933, 700}, {800, 600}, {320, 240},
      {321, 241},  {100, 75},    {7, 5},     {1, 1},
  };
  const std::vector<std::uint32_t> source = NamedSource();
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(::testing::Message() << w << " x " << h);
    const NearestScale scale(kSourceW, kSourceH, w, h);
    // Bands of 32 rows, as the window uses, and rows padded to catch a store past a row.
    const int pitch_pixels = w + 5;
    std::vector<std::uint32_t> target(static_cast<std::size_t>(pitch_pixels) * h, kPadding);
    for (int first = 0; first < h; first += 32) {
      scale.Rows(source.data(), first, std::min(32, h - first),
                 reinterpret_cast<std::uint8_t*>(&target[first * pitch_pixels]),
                 pitch_pixels * 4);
    }
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < pitch_pixels; ++x) {
        const std::uint32_t got = target[y * pitch_pixels + x];
        if (x >= w) {
          if (got != kPadding && wrong++ < 5) ADD_FAILURE() << "stored past the row at " << x;
          continue;
        }
        const int sy = static_cast<int>(got - 1) / 1000, sx = static_cast<int>(got - 1) % 1000;
        if (!(CentreIn(y, h, sy, kSourceH) && CentreIn(x, w, sx, kSourceW)) && wrong++ < 5)
          ADD_FAILURE() << "target " << x << "," << y << " took source " << sx << "," << sy;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace tavro

#include "pixels/scale.h"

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

// Rows into memory read next, StreamRows into a window's buffer: the same pixels.
class NearestScaleTest : public ::testing::TestWithParam<bool> {};

TEST_P(NearestScaleTest, EachTargetPixelTakesTheSourcePixelUnderItsCentre) {
  const bool streamed = GetParam();
  const std::pair<int, int> sizes[] = {
      {1280, 960}, {1440, 1080}, {933, 700}, {800, 600}, {320, 240},
      {321, 241},  {100, 75},    {7, 5},     {1, 1},
  };
  const std::vector<std::uint32_t> source = NamedSource();
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(::testing::Message() << w << " x " << h);
    const NearestScale scale(kSourceW, kSourceH, w, h);
    // Bands of 32 rows, as the window uses, and rows padded to catch a store past a row
    // (which also starts most rows off the alignment of streamed stores).
    const int pitch_pixels = w + 5;
    std::vector<std::uint32_t> target(static_cast<std::size_t>(pitch_pixels) * h, kPadding);
    for (int first = 0; first < h; first += 32) {
      auto* rows = reinterpret_cast<std::uint8_t*>(&target[first * pitch_pixels]);
      if (streamed) {
        scale.StreamRows(source.data(), first, std::min(32, h - first), rows, pitch_pixels * 4);
      } else {
        scale.Rows(source.data(), first, std::min(32, h - first), rows, pitch_pixels * 4);
      }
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

INSTANTIATE_TEST_SUITE_P(IntoMemoryAndIntoAWindow, NearestScaleTest, ::testing::Bool());

TEST(NearestScale, FirstOverIsTheFirstTargetRowShowingASourceRowOrALaterOne) {
  const int targets[] = {960, 1080, 700, 600, 241, 200, 75, 5, 1};
  for (const int n : targets) {
    SCOPED_TRACE(::testing::Message() << n << " target rows");
    for (int s = 0; s <= kSourceH; ++s) {
      int expected = 0;
      while (expected < n && NearestScale::Under(expected, n, kSourceH) < s) ++expected;
      ASSERT_EQ(NearestScale::FirstOver(s, n, kSourceH), expected) << "source row " << s;
    }
  }
}

}  // namespace
}  // namespace tavro

#include "render/frame_buffer.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/scoped_buffer.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::ScopedBuffer;

// The indices of the bytes that differ from the fill.
std::vector<int> Changed(const ScopedBuffer& buffer, std::uint8_t fill = 0xA5) {
  std::vector<int> changed;
  for (int i = 0; i < kBufferSize; ++i)
    if (buffer.bytes()[i] != fill) changed.push_back(i);
  return changed;
}

TEST(PutPixel, SetsExactlyTheByteOfThePixel) {
  struct Case {
    std::uint16_t x, y;
    int index;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, 0},          // the first byte of the frame
      {319, 0, 319},      // the end of the top row
      {0, 199, 63680},    // the start of the bottom row
      {319, 199, 63999},  // the last byte that is presented
      {320, 0, 320},      // x is not held to the row: this is pixel (0, 1)
      {639, 0, 639},
      {39, 203, 64999},   // the last byte of the block, outside the frame
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    FakePlatform platform;
    ScopedBuffer buffer;
    PutPixel(c.x, c.y, 7);
    EXPECT_EQ(Changed(buffer), std::vector<int>{c.index});
    EXPECT_EQ(buffer.bytes()[c.index], 7);
  }
}

TEST(PutPixel, RowWrapMeetsTheNextRow) {
  FakePlatform platform;
  ScopedBuffer buffer;
  PutPixel(320, 0, 9);
  EXPECT_EQ(buffer.at(0, 1), 9);
  PutPixel(0, 1, 3);
  EXPECT_EQ(Changed(buffer), std::vector<int>{320});
  EXPECT_EQ(buffer.at(0, 1), 3);
}

TEST(PutPixel, OverflowAndIndicesPastTheBlockAreFatalAndWriteNothing) {
  struct Case {
    std::uint16_t x, y;
    int status;
  };
  // clang-format off
  const Case cases[] = {
      {0, 205, 215},      // 205 * 320 does not fit in 16 bits
      {65535, 205, 215},
      {0, 65535, 215},
      {256, 204, 215},    // the product fits, the sum does not
      {65535, 1, 215},
      {255, 204, 201},    // 65535: fits in 16 bits, but past the 65000-byte block
      {40, 203, 201},     // 65000, the first index past the block
      {0, 204, 201},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    FakePlatform platform;
    ScopedBuffer buffer;
    EXPECT_EQ(platform.ExitStatusOf([&] { PutPixel(c.x, c.y, 7); }), c.status);
    EXPECT_EQ(platform.stdout_bytes.rfind("Runtime error " + std::to_string(c.status), 0), 0u);
    EXPECT_TRUE(Changed(buffer).empty());
  }
}

TEST(ClearScreen, ZeroesTheFrameAndLeavesTheRestOfTheBlock) {
  FakePlatform platform;
  ScopedBuffer buffer;
  ClearScreen();
  for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(buffer.bytes()[i], 0) << i;
  for (int i = kFrameBytes; i < kBufferSize; ++i) ASSERT_EQ(buffer.bytes()[i], 0xA5) << i;
}

}  // namespace
}  // namespace tavro

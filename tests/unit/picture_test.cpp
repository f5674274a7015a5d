// Pictures drawn a row at a time where no pixel's check can fail, held against the same
// pixels set one by one with PutPixel, on both sides of the end of the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "level/level.h"
#include "render/compose.h"
#include "render/frame_buffer.h"
#include "render/tile_patterns.h"
#include "render/tiles.h"
#include "support/fake_platform.h"
#include "support/scoped_buffer.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::ScopedBuffer;

constexpr std::uint8_t kFill = 0xA5;

struct Outcome {
  std::vector<std::uint8_t> bytes;
  std::optional<int> status;
};

template <typename F>
Outcome Draw(F&& draw) {
  FakePlatform platform;
  ScopedBuffer buffer(kFill);
  const std::optional<int> status = platform.ExitStatusOf(draw);
  return {buffer.bytes(), status};
}

// The picture's set pixels in order through PutPixel, up to the first that fails.
Outcome PixelByPixel(const Pattern& picture, std::uint16_t x, std::uint16_t y,
                     std::uint8_t colour) {
  return Draw([&] {
    ForEachSetPixel(picture, [&](std::uint16_t dx, std::uint16_t dy) {
      PutPixel(static_cast<std::uint16_t>(x + dx), static_cast<std::uint16_t>(y + dy), colour);
    });
  });
}

struct Corner {
  std::uint16_t x, y;
  bool fits;  // the square's last byte, (y + 7) * 320 + x + 7, lies in the block
};

const Corner kCorners[] = {
    {16, 24, true},    {316, 10, true},  // each row runs on into the next one
    {32, 196, true},                     // the last byte of the square is the last of the block
    {33, 196, false},                    // one byte further: only a pattern with pixel (7, 7) fails
    {0, 197, false},                     // row 204 lies past the block
    {0, 198, false},                     // row 205 overflows the product
    {65528, 0, false},                   // past the block from the first row on
};

TEST(PutPicture, DrawsWhatPutPixelWouldOrNothingWhereAPixelCouldFail) {
  for (int code = 1; code <= kPatternedCodes; ++code) {
    for (const Corner& c : kCorners) {
      SCOPED_TRACE(::testing::Message() << "code " << code << " at " << c.x << "," << c.y);
      bool drawn = false;
      const Outcome got = Draw([&] { drawn = PutPicture(c.x, c.y, kTileMasks[code - 1], 9); });
      EXPECT_EQ(drawn, c.fits);
      EXPECT_EQ(got.status, std::nullopt);
      if (c.fits) {
        const Outcome want = PixelByPixel(kTilePatterns[code - 1], c.x, c.y, 9);
        EXPECT_EQ(want.status, std::nullopt);
        EXPECT_EQ(got.bytes, want.bytes);
      } else {
        EXPECT_TRUE(std::all_of(got.bytes.begin(), got.bytes.end(),
                                [](std::uint8_t b) { return b == kFill; }));
      }
    }
  }
}

TEST(PutPicture, KeepsTheBytesItsPictureLeavesAlone) {
  FakePlatform platform;
  ScopedBuffer buffer(kFill);
  ASSERT_TRUE(PutPicture(8, 8, kTileMasks[11 - 1], 25));  // the dot
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx)
      EXPECT_EQ(buffer.at(8 + dx, 8 + dy), dx == 4 && dy == 4 ? 25 : kFill) << dx << "," << dy;
}

// The colour each family of codes takes on base colour 2.
std::uint8_t ColourOnBase2(int code) {
  if (code == 11) return 25;
  if (code == 16) return 26;
  if (code <= 10) return 2;
  if (code <= 15) return 3;
  return 7;
}

TEST(DrawBloc, GivesWhatPutPixelGivesOnBothSidesOfTheEndOfTheBlock) {
  for (int code = 1; code <= kPatternedCodes; ++code) {
    for (const Corner& c : kCorners) {
      SCOPED_TRACE(::testing::Message() << "code " << code << " at " << c.x << "," << c.y);
      const Outcome got = Draw([&] { DrawBloc(c.x, c.y, static_cast<std::uint8_t>(code), 2); });
      const Outcome want = PixelByPixel(kTilePatterns[code - 1], c.x, c.y, ColourOnBase2(code));
      EXPECT_EQ(got.status, want.status);
      EXPECT_EQ(got.bytes, want.bytes);
    }
  }
}

// Every code, 24 and 255 among them, in every cell over as many levels, the last column and
// the last row included.
TEST(DrawGrid, GivesWhatPutPixelGivesForEveryCodeInEveryCell) {
  const std::uint8_t codes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 255};
  constexpr int kCodes = static_cast<int>(std::size(codes));
  for (int shift = 0; shift < kCodes; ++shift) {
    SCOPED_TRACE(shift);
    for (int cell = 0; cell < static_cast<int>(kCells); ++cell)
      Level.cells[static_cast<std::size_t>(cell)] = codes[(cell + shift) % kCodes];
    const Outcome got = Draw([] {
      ClearScreen();
      DrawGrid();
    });
    const Outcome want = Draw([] {
      ClearScreen();
      for (std::uint16_t x = 1; x <= kColumns; ++x)
        for (std::uint16_t y = 1; y <= kRows; ++y) {
          const std::uint8_t code = Level(x, y);
          if (code < 1 || code > kPatternedCodes) continue;
          ForEachSetPixel(kTilePatterns[code - 1], [&](std::uint16_t dx, std::uint16_t dy) {
            PutPixel(static_cast<std::uint16_t>(8 * x + dx), static_cast<std::uint16_t>(8 * y + dy),
                     ColourOnBase2(code));
          });
        }
    });
    EXPECT_EQ(got.status, std::nullopt);
    EXPECT_EQ(got.bytes, want.bytes);
  }
}

TEST(PutMok, ASpriteEndingOneBytePastTheBlockDrawsAllButItsLastPixel) {
  const Outcome fits = Draw([] { PutMok(32, 196, 10); });
  EXPECT_EQ(fits.status, std::nullopt);
  EXPECT_EQ(std::count(fits.bytes.begin(), fits.bytes.end(), 15), 32);
  const Outcome past = Draw([] { PutMok(33, 196, 10); });
  EXPECT_EQ(past.status, 201);
  EXPECT_EQ(std::count(past.bytes.begin(), past.bytes.end(), 15), 31);
  EXPECT_EQ(past.bytes[203 * 320 + 39], 15);  // the pixel just before the end of the block
}

}  // namespace
}  // namespace tavro

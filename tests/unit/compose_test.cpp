#include "render/compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "editor/program.h"
#include "level/level.h"
#include "platform/video.h"
#include "support/fake_platform.h"
#include "support/scoped_buffer.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::ScopedBuffer;

using Frame = std::vector<std::uint8_t>;

// The marker sprite as it is described: columns 0 and 7 over the full height, row 7 over
// the full width, the single pixels (2, 1) and (4, 1), and columns 2..5 of rows 3 and 4.
std::set<std::pair<int, int>> SpritePixels() {
  std::set<std::pair<int, int>> p;
  for (int i = 0; i < 8; ++i) {
    p.insert({0, i});
    p.insert({7, i});
    p.insert({i, 7});
  }
  p.insert({2, 1});
  p.insert({4, 1});
  for (int x = 2; x <= 5; ++x) {
    p.insert({x, 3});
    p.insert({x, 4});
  }
  return p;
}

// A level with nothing on it: every cell black, no cursor, all markers on cell (1, 1).
void EmptyLevel() {
  InitialiseModel("LEVEL1");
  Level.cells.fill(0);
  Current = 0;
}

// Composes one frame and returns what was presented.
Frame Compose(FakePlatform& platform) {
  const std::size_t before = platform.frames.size();
  ComposeFrame();
  EXPECT_EQ(platform.frames.size(), before + 1) << "one present per frame";
  return platform.frames.back();
}

std::uint8_t At(const Frame& f, int x, int y) { return f[y * 320 + x]; }

// The bounding box of the pixels of one index: {x0, y0, x1, y1}, or all -1 when none.
std::array<int, 4> Box(const Frame& f, std::uint8_t index) {
  std::array<int, 4> box = {-1, -1, -1, -1};
  for (int i = 0; i < kFrameBytes; ++i) {
    if (f[i] != index) continue;
    const int x = i % 320, y = i / 320;
    if (box[0] < 0) box = {x, y, x, y};
    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  }
  return box;
}

TEST(ComposeFrame, NewLevelAfterTheFirstKey) {
  FakePlatform platform;
  ScopedBuffer buffer;  // not clean: the frame must be built from nothing
  InitialiseModel("LEVEL1");
  const Frame frame = Compose(platform);

  Frame expected(kFrameBytes, 0);
  auto set = [&](int x, int y, std::uint8_t c) { expected[y * 320 + x] = c; };
  for (int cx = 1; cx <= 20; ++cx)
    for (int cy = 1; cy <= 22; ++cy) set(8 * cx + 4, 8 * cy + 4, 25);  // a grey dot in each
  for (int y = 8; y < 16; ++y)
    for (int x = 10; x <= 13; ++x) set(x, y, 5);  // the cursor's vertical wall covers (1, 1)
  for (auto [dx, dy] : SpritePixels()) set(8 + dx, 8 + dy, 75);  // ghost d, drawn last
  EXPECT_EQ(frame, expected);

  // What was presented is the buffer's frame at that moment, and the rest of the block is
  // untouched.
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), buffer.bytes().begin()));
  EXPECT_TRUE(std::all_of(buffer.bytes().begin() + kFrameBytes, buffer.bytes().end(),
                          [](std::uint8_t b) { return b == 0xA5; }));
}

TEST(ComposeFrame, StartPositionsMapToTheirCellsCorner) {
  const std::pair<int, int> cases[] = {
      {0, 8},     {11, 8},    {12, 16},   {23, 16},   {24, 24},
      {228, 160}, {240, 168}, {251, 168}, {252, 176}, {255, 176},
  };
  FakePlatform platform;
  ScopedBuffer buffer;
  for (auto [position, pixel] : cases) {
    SCOPED_TRACE(position);
    EmptyLevel();
    // Ghost d is drawn last, so nothing hides it.
    GdX = static_cast<std::uint8_t>(position);
    GdY = 0;
    EXPECT_EQ(Box(Compose(platform), 75), (std::array<int, 4>{pixel, 8, pixel + 7, 15}));
    GdX = 0;
    GdY = static_cast<std::uint8_t>(position);
    EXPECT_EQ(Box(Compose(platform), 75), (std::array<int, 4>{8, pixel, 15, pixel + 7}));
  }
}

TEST(ComposeFrame, MarkersInTheirColoursAndTheLaterOneOnTop) {
  FakePlatform platform;
  ScopedBuffer buffer;
  EmptyLevel();
  // The Mok and the ghosts a, b, c and d on the cells (1, 1) to (5, 5).
  for (std::size_t i = 0; i < kStartBytes.size(); ++i)
    *kStartBytes[i] = static_cast<std::uint8_t>((i / 2) * 12);
  Frame frame = Compose(platform);
  const std::uint8_t colours[] = {15, 45, 55, 65, 75};
  for (int m = 0; m < 5; ++m) {
    const int corner = 8 * (m + 1);
    for (int dy = 0; dy < 8; ++dy)
      for (int dx = 0; dx < 8; ++dx)
        EXPECT_EQ(At(frame, corner + dx, corner + dy),
                  SpritePixels().count({dx, dy}) ? colours[m] : 0)
            << m << ": " << dx << "," << dy;
  }
  // Ghost b moves onto ghost c's cell: c, drawn after it, hides it. The Mok moves onto
  // ghost a's cell and is hidden by it.
  GbX = GcX;
  GbY = GcY;
  MokX = GaX;
  MokY = GaY;
  frame = Compose(platform);
  EXPECT_EQ(Box(frame, 55)[0], -1);
  EXPECT_EQ(Box(frame, 15)[0], -1);
  EXPECT_EQ(Box(frame, 65), (std::array<int, 4>{32, 32, 39, 39}));
  EXPECT_EQ(Box(frame, 45), (std::array<int, 4>{16, 16, 23, 23}));
}

TEST(ComposeFrame, CursorOverItsOwnCodeShowsTheCursorColour) {
  struct Case {
    int first, last, grid, cursor;
  };
  const Case families[] = {
      {1, 10, 2, 5}, {11, 11, 25, 25}, {12, 15, 3, 6}, {16, 16, 26, 26}, {17, 23, 7, 10}};
  FakePlatform platform;
  ScopedBuffer buffer;
  for (const Case& f : families) {
    for (int code = f.first; code <= f.last; ++code) {
      SCOPED_TRACE(code);
      EmptyLevel();
      for (std::uint8_t* b : kStartBytes) *b = 0;  // markers cover cell (1, 1) only
      Level(7, 9) = Level(8, 9) = static_cast<std::uint8_t>(code);
      Current = static_cast<std::uint8_t>(code);
      Edit_X = 7;
      Edit_Y = 9;
      const Frame frame = Compose(platform);
      std::set<int> under, beside;
      int under_count = 0, beside_count = 0;
      for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
          const std::uint8_t a = At(frame, 56 + dx, 72 + dy), b = At(frame, 64 + dx, 72 + dy);
          if (a != 0) under.insert(a), ++under_count;
          if (b != 0) beside.insert(b), ++beside_count;
        }
      }
      EXPECT_EQ(under, std::set<int>{f.cursor});
      EXPECT_EQ(beside, std::set<int>{f.grid});
      EXPECT_EQ(under_count, beside_count) << "the same picture";
    }
  }
}

TEST(ComposeFrame, CursorOfCode0LeavesTheGridTileUnchanged) {
  FakePlatform platform;
  ScopedBuffer buffer;
  EmptyLevel();
  for (std::uint8_t* b : kStartBytes) *b = 0;
  Level(4, 4) = Level(5, 4) = 7;
  Edit_X = 4;
  Edit_Y = 4;
  Current = 0;
  const Frame frame = Compose(platform);
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx)
      EXPECT_EQ(At(frame, 32 + dx, 32 + dy), At(frame, 40 + dx, 32 + dy)) << dx << "," << dy;
  EXPECT_EQ(Box(frame, 5)[0], -1) << "no cursor colour anywhere";
}

TEST(ComposeFrame, CellsWithoutAPictureShowBlack) {
  FakePlatform platform;
  ScopedBuffer buffer;
  for (int code : {0, 24, 200, 255}) {
    SCOPED_TRACE(code);
    InitialiseModel("LEVEL1");
    Level.cells.fill(static_cast<std::uint8_t>(code));
    Current = static_cast<std::uint8_t>(code);
    const Frame frame = Compose(platform);
    // Only the markers, all on cell (1, 1), are left.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), kFrameBytes - 32);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 75), 32);
  }
}

TEST(PutMok, ThirtyTwoPixelsInColourPlus5) {
  FakePlatform platform;
  ScopedBuffer buffer(0);
  PutMok(100, 50, 250);
  std::set<std::pair<int, int>> drawn;
  for (int i = 0; i < kBufferSize; ++i) {
    if (buffer.bytes()[i] == 0) continue;
    EXPECT_EQ(buffer.bytes()[i], 255);
    drawn.insert({i % 320 - 100, i / 320 - 50});
  }
  EXPECT_EQ(drawn, SpritePixels());
}

TEST(PutMok, ColourAbove250IsError201BeforeAnyPixel) {
  FakePlatform platform;
  ScopedBuffer buffer(0);
  EXPECT_EQ(platform.ExitStatusOf([] { PutMok(8, 8, 251); }), 201);
  EXPECT_TRUE(std::all_of(buffer.bytes().begin(), buffer.bytes().end(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST(PutMok, CornerAndOffsetAreAddedWithoutWrapping) {
  FakePlatform platform;
  ScopedBuffer buffer(0);
  PutMok(252, 100, 10);  // columns 252..259, not wrapped round to 0..3
  int x0 = 320, x1 = -1;
  for (int i = 0; i < kFrameBytes; ++i) {
    if (buffer.bytes()[i] != 15) continue;
    x0 = std::min(x0, i % 320);
    x1 = std::max(x1, i % 320);
  }
  EXPECT_EQ(x0, 252);
  EXPECT_EQ(x1, 259);
  // Row 255 is beyond what a pixel index can hold.
  EXPECT_EQ(platform.ExitStatusOf([] { PutMok(8, 255, 10); }), 215);
}

TEST(WindowCaption, ReachesTheWindow) {
  FakePlatform platform;
  SetWindowCaption("Tavro - LEVEL1 - 3,4 - tile 12");
  EXPECT_EQ(platform.titles, std::vector<std::string>{"Tavro - LEVEL1 - 3,4 - tile 12"});
}

// A level's name is any bytes; the window's title must be UTF-8.
TEST(WindowCaption, BytesThatAreNoUtf8ShowAsReplacementCharacters) {
  const std::string bad = "\uFFFD";
  const std::pair<std::string, std::string> cases[] = {
      {"niveau-\u00E9t\u00E9 \U0001F600", "niveau-\u00E9t\u00E9 \U0001F600"},
      {"raw\xFF\xFE", "raw" + bad + bad},
      {"\xC0\xAF", bad + bad},                      // an overlong '/'
      {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // beyond U+10FFFF
      {"cut \xE2\x82", "cut " + bad + bad},         // a character cut short
  };
  for (const auto& [name, shown] : cases) {
    FakePlatform platform;
    SetGraphicsMode(name);
    SetWindowCaption(name);
    EXPECT_EQ(platform.events, std::vector<std::string>{"open Tavro - " + shown});
    EXPECT_EQ(platform.titles, std::vector<std::string>{shown});
  }
}

}  // namespace
}  // namespace tavro

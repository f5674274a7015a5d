// The tile set, held against what each piece is meant to be (which edges it joins, how many
// pixels, which rows and columns) rather than against a copy of the pictures.
#include "render/tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/fatal.h"
#include "support/fake_platform.h"
#include "support/scoped_buffer.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::ScopedBuffer;

constexpr std::uint8_t kFill = 0xA5;
constexpr int kCornerX = 16, kCornerY = 24;

using Pixels = std::set<std::pair<int, int>>;  // (dx, dy)

// Draws one tile at (kCornerX, kCornerY) into a filled block; fails the test if anything
// outside the tile's square changed or the square's pixels are not all one colour.
struct Drawn {
  Pixels pixels;
  std::set<int> colours;
};

Drawn DrawAlone(std::uint8_t code, std::uint8_t colour) {
  FakePlatform platform;
  ScopedBuffer buffer(kFill);
  DrawBloc(kCornerX, kCornerY, code, colour);
  Drawn drawn;
  for (int i = 0; i < kBufferSize; ++i) {
    if (buffer.bytes()[i] == kFill) continue;
    const int dx = i % kScreenWidth - kCornerX, dy = i / kScreenWidth - kCornerY;
    EXPECT_TRUE(dx >= 0 && dx < 8 && dy >= 0 && dy < 8)
        << "code " << int{code} << " set a pixel outside its square at offset " << dx << "," << dy;
    drawn.pixels.insert({dx, dy});
    drawn.colours.insert(buffer.bytes()[i]);
  }
  return drawn;
}

// The positions along one edge of the square where the piece reaches it.
enum Edge { kTop, kRight, kBottom, kLeft };
std::set<int> Reach(const Pixels& p, Edge edge) {
  std::set<int> along;
  for (auto [dx, dy] : p) {
    if (edge == kTop && dy == 0) along.insert(dx);
    if (edge == kBottom && dy == 7) along.insert(dx);
    if (edge == kLeft && dx == 0) along.insert(dy);
    if (edge == kRight && dx == 7) along.insert(dy);
  }
  return along;
}

int Components(const Pixels& p) {
  Pixels left = p;
  int count = 0;
  while (!left.empty()) {
    ++count;
    std::vector<std::pair<int, int>> todo = {*left.begin()};
    left.erase(left.begin());
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      for (auto n : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
        if (left.erase(n) != 0) todo.push_back(n);
      }
    }
  }
  return count;
}

Pixels Rect(int x0, int x1, int y0, int y1) {
  Pixels p;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) p.insert({x, y});
  return p;
}

Pixels Union(Pixels a, const Pixels& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// A solid piece, 4 pixels thick: the centre square of columns and rows 2..5, with a band
// from it to every edge that the piece joins.
Pixels Solid(std::set<Edge> joins) {
  Pixels p = Rect(2, 5, 2, 5);
  if (joins.count(kTop)) p = Union(p, Rect(2, 5, 0, 1));
  if (joins.count(kBottom)) p = Union(p, Rect(2, 5, 6, 7));
  if (joins.count(kLeft)) p = Union(p, Rect(0, 1, 2, 5));
  if (joins.count(kRight)) p = Union(p, Rect(6, 7, 2, 5));
  return p;
}

const std::set<int> kSolidEdge = {2, 3, 4, 5};
const std::set<int> kDoubleEdge = {2, 5};
const std::set<int> kNone = {};

struct Piece {
  int code;
  int pixels;
  std::vector<std::set<int>> reach;  // top, right, bottom, left
};

const Piece kPieces[] = {
    {1, 32, {kSolidEdge, kNone, kSolidEdge, kNone}},
    {2, 32, {kNone, kSolidEdge, kNone, kSolidEdge}},
    {3, 32, {kSolidEdge, kSolidEdge, kNone, kNone}},
    {4, 32, {kSolidEdge, kNone, kNone, kSolidEdge}},
    {5, 32, {kNone, kSolidEdge, kSolidEdge, kNone}},
    {6, 32, {kNone, kNone, kSolidEdge, kSolidEdge}},
    {7, 40, {kSolidEdge, kSolidEdge, kSolidEdge, kNone}},
    {8, 40, {kSolidEdge, kNone, kSolidEdge, kSolidEdge}},
    {9, 40, {kNone, kSolidEdge, kSolidEdge, kSolidEdge}},
    {10, 40, {kSolidEdge, kSolidEdge, kNone, kSolidEdge}},
    {11, 1, {kNone, kNone, kNone, kNone}},
    {12, 22, {kSolidEdge, kNone, kNone, kNone}},
    {13, 26, {kNone, kNone, kNone, kSolidEdge}},
    {14, 30, {kNone, kSolidEdge, kNone, {3, 4}}},  // reaches column 0 in rows 3 and 4
    {15, 30, {{3, 4}, kNone, kSolidEdge, kNone}},  // tapers to columns 3..4 in row 0
    {16, 5, {kNone, kNone, kNone, kNone}},
    {17, 16, {kDoubleEdge, kNone, kDoubleEdge, kNone}},
    {18, 16, {kNone, kDoubleEdge, kNone, kDoubleEdge}},
    {19, 16, {kDoubleEdge, kDoubleEdge, kNone, kNone}},
    {20, 16, {kDoubleEdge, kNone, kNone, kDoubleEdge}},
    {21, 16, {kNone, kDoubleEdge, kDoubleEdge, kNone}},
    {22, 16, {kNone, kNone, kDoubleEdge, kDoubleEdge}},
    {23, 48, {kSolidEdge, kSolidEdge, kSolidEdge, kSolidEdge}},
};

TEST(DrawBloc, EachPieceHasItsPixelCountAndJoinsItsEdges) {
  for (const Piece& piece : kPieces) {
    SCOPED_TRACE(piece.code);
    const Drawn d = DrawAlone(static_cast<std::uint8_t>(piece.code), 2);
    EXPECT_EQ(d.pixels.size(), static_cast<std::size_t>(piece.pixels));
    EXPECT_EQ(d.colours.size(), 1u) << "one colour per tile";
    for (Edge e : {kTop, kRight, kBottom, kLeft})
      EXPECT_EQ(Reach(d.pixels, e), piece.reach[e]) << e;
  }
}

TEST(DrawBloc, SolidPiecesAreFourPixelBandsFromTheCentreToTheirEdges) {
  // clang-format off
  const std::pair<int, std::set<Edge>> solids[] = {
      {1, {kTop, kBottom}},          {2, {kLeft, kRight}},
      {3, {kTop, kRight}},           {4, {kTop, kLeft}},
      {5, {kRight, kBottom}},        {6, {kLeft, kBottom}},
      {7, {kTop, kRight, kBottom}},  {8, {kTop, kLeft, kBottom}},
      {9, {kLeft, kRight, kBottom}}, {10, {kLeft, kRight, kTop}},
      {23, {kTop, kRight, kBottom, kLeft}},
  };
  // clang-format on
  for (const auto& [code, joins] : solids) {
    SCOPED_TRACE(code);
    EXPECT_EQ(DrawAlone(static_cast<std::uint8_t>(code), 2).pixels, Solid(joins));
  }
  // The straight pieces and the crossing in the words they are known by.
  EXPECT_EQ(DrawAlone(1, 2).pixels, Rect(2, 5, 0, 7));
  EXPECT_EQ(DrawAlone(2, 2).pixels, Rect(0, 7, 2, 5));
  EXPECT_EQ(DrawAlone(23, 2).pixels, Union(Rect(2, 5, 0, 7), Rect(0, 7, 2, 5)));
}

TEST(DrawBloc, DotsAndWallEnds) {
  EXPECT_EQ(DrawAlone(11, 2).pixels, (Pixels{{4, 4}}));
  EXPECT_EQ(DrawAlone(16, 2).pixels, (Pixels{{3, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}}));

  const Pixels end12 = DrawAlone(12, 2).pixels;  // joins top, tapers in row 5
  EXPECT_EQ(Components(end12), 1);
  const Pixels band = Rect(2, 5, 0, 4);
  EXPECT_TRUE(std::includes(end12.begin(), end12.end(), band.begin(), band.end()));
  std::set<int> row5;
  for (auto [x, y] : end12) {
    EXPECT_LE(y, 5) << "rows 6 and 7 stay empty";
    if (y == 5) row5.insert(x);
  }
  EXPECT_EQ(row5, (std::set<int>{3, 4}));

  const Pixels end13 = DrawAlone(13, 2).pixels;  // joins left, reaches column 6 in rows 3, 4
  std::set<int> column6;
  for (auto [x, y] : end13) {
    EXPECT_LE(x, 6) << "column 7 stays empty";
    if (x == 6) column6.insert(y);
  }
  EXPECT_EQ(column6, (std::set<int>{3, 4}));

  EXPECT_EQ(Components(DrawAlone(14, 2).pixels), 1);
  EXPECT_EQ(Components(DrawAlone(15, 2).pixels), 1);
}

TEST(DrawBloc, DoubleLinesAreTwoOnePixelLines) {
  for (int code = 17; code <= 22; ++code) {
    SCOPED_TRACE(code);
    const Pixels p = DrawAlone(static_cast<std::uint8_t>(code), 2).pixels;
    EXPECT_EQ(Components(p), 2);
    for (auto [x, y] : p) {
      EXPECT_TRUE(x == 2 || x == 5 || y == 2 || y == 5) << x << "," << y;
      // A line one pixel thick never fills a 2 x 2 block.
      EXPECT_FALSE(p.count({x + 1, y}) && p.count({x, y + 1}) && p.count({x + 1, y + 1}));
    }
  }
  EXPECT_EQ(DrawAlone(17, 2).pixels, Union(Rect(2, 2, 0, 7), Rect(5, 5, 0, 7)));
  EXPECT_EQ(DrawAlone(18, 2).pixels, Union(Rect(0, 7, 2, 2), Rect(0, 7, 5, 5)));
}

// Grid colour 2 and cursor colour 5, and what each family makes of them.
TEST(DrawBloc, ColourOfEachFamily) {
  struct Family {
    int first, last;
    int on2, on5, on255;  // -1: fatal error 201 instead
  };
  const Family families[] = {
      {1, 10, 2, 5, 255},    // solid walls: C
      {11, 11, 25, 25, 25},  // dot: 25 whatever C is
      {12, 15, 3, 6, -1},    // wall ends: C + 1
      {16, 16, 26, 26, 26},  // power dot: 26
      {17, 23, 7, 10, -1},   // double lines and the crossing: C + 5
  };
  for (const Family& f : families) {
    for (int code = f.first; code <= f.last; ++code) {
      SCOPED_TRACE(code);
      const auto c = static_cast<std::uint8_t>(code);
      EXPECT_EQ(DrawAlone(c, 2).colours, std::set<int>{f.on2});
      EXPECT_EQ(DrawAlone(c, 5).colours, std::set<int>{f.on5});
      if (f.on255 >= 0) {
        EXPECT_EQ(DrawAlone(c, 255).colours, std::set<int>{f.on255});
      }
    }
  }
}

TEST(DrawBloc, DerivedColourAbove255IsError201BeforeThePictureStarts) {
  struct Case {
    int code, colour, status, drawn_in;  // drawn_in: the colour when there is no error
  };
  // clang-format off
  const Case cases[] = {
      {12, 254, 0, 255}, {15, 254, 0, 255}, {12, 255, 201, 0}, {15, 255, 201, 0},
      {17, 250, 0, 255}, {23, 250, 0, 255}, {17, 251, 201, 0}, {20, 251, 201, 0},
      {22, 255, 201, 0}, {23, 251, 201, 0}, {10, 255, 0, 255}, {11, 255, 0, 25},
      {16, 255, 0, 26},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " colour " << c.colour);
    FakePlatform platform;
    ScopedBuffer buffer(kFill);
    const auto status = platform.ExitStatusOf([&] {
      DrawBloc(kCornerX, kCornerY, static_cast<std::uint8_t>(c.code),
               static_cast<std::uint8_t>(c.colour));
    });
    std::set<int> colours;
    for (std::uint8_t b : buffer.bytes())
      if (b != kFill) colours.insert(b);
    if (c.status == 0) {
      EXPECT_EQ(status, std::nullopt);
      EXPECT_EQ(colours, std::set<int>{c.drawn_in});
    } else {
      EXPECT_EQ(status, c.status);
      EXPECT_TRUE(colours.empty()) << "no pixel of the tile may be plotted";
    }
  }
}

TEST(DrawBloc, CodesWithoutAPictureDrawNothingWhateverTheColour) {
  for (int code : {0, 24, 25, 100, 200, 255}) {
    for (int colour : {0, 2, 251, 255}) {
      FakePlatform platform;
      ScopedBuffer buffer(kFill);
      EXPECT_EQ(platform.ExitStatusOf([&] {
        DrawBloc(kCornerX, kCornerY, static_cast<std::uint8_t>(code),
                 static_cast<std::uint8_t>(colour));
      }),
                std::nullopt);
      EXPECT_EQ(std::count(buffer.bytes().begin(), buffer.bytes().end(), kFill), kBufferSize)
          << code << " " << colour;
    }
  }
}

TEST(DrawBloc, PutBloc23IsTheCrossingInColourPlus5) {
  FakePlatform platform;
  ScopedBuffer buffer(kFill);
  PutBloc23(kCornerX, kCornerY, 2);
  int sevens = 0;
  for (std::uint8_t b : buffer.bytes()) sevens += b == 7;
  EXPECT_EQ(sevens, 48);
  EXPECT_EQ(platform.ExitStatusOf([] { PutBloc23(kCornerX, kCornerY, 251); }), 201);
}

TEST(DrawBloc, APictureSetsOnlyItsOwnPixels) {
  // Code 1 over code 2 in another colour: the crossing takes the new colour, the rest of
  // the horizontal bar keeps the old one.
  FakePlatform platform;
  ScopedBuffer buffer(0);
  DrawBloc(8, 8, 2, 2);
  DrawBloc(8, 8, 1, 5);
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const bool vertical = dx >= 2 && dx <= 5;
      const bool horizontal = dy >= 2 && dy <= 5;
      const int expected = vertical ? 5 : horizontal ? 2 : 0;
      EXPECT_EQ(buffer.at(8 + dx, 8 + dy), expected) << dx << "," << dy;
    }
  }
}

// The line of the error names the file that made the failing check.
std::string Location(const char* file) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X:", SourceFileNumber(file));
  return text;
}

TEST(DrawBloc, ChecksEachPixelInOrderCoordinatesThenColourThenThePixel) {
  struct Case {
    std::uint16_t x, y;
    std::uint8_t code, colour;
    int status;
    const char* file;
  };
  const Case cases[] = {
      // x + 2 does not fit: the coordinate fails before the colour is looked at.
      {65534, 0, 17, 251, 215, "render/tiles.cpp"},
      // y + 0 fits; the colour sum fails next.
      {0, 65535, 17, 251, 201, "render/tiles.cpp"},
      // Both sums and the colour pass; the pixel's own product fails.
      {0, 65535, 1, 2, 215, "render/frame_buffer.cpp"},
      {65535, 0, 11, 2, 215, "render/tiles.cpp"},  // the dot's x + 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " code " << int{c.code});
    FakePlatform platform;
    ScopedBuffer buffer(kFill);
    EXPECT_EQ(platform.ExitStatusOf([&] { DrawBloc(c.x, c.y, c.code, c.colour); }), c.status);
    EXPECT_NE(platform.stdout_bytes.find(" at " + Location(c.file)), std::string::npos)
        << platform.stdout_bytes;
  }
}

TEST(DrawBloc, AFailingPixelLeavesTheEarlierPixelsOfTheTileDrawn) {
  // Rows 197..203 lie in the block, row 204 lies past its end.
  FakePlatform platform;
  ScopedBuffer buffer(kFill);
  EXPECT_EQ(platform.ExitStatusOf([] { DrawBloc(8, 197, 1, 2); }), 201);
  for (int y = 197; y <= 203; ++y)
    for (int x = 10; x <= 13; ++x) EXPECT_EQ(buffer.bytes()[y * 320 + x], 2) << x << "," << y;
  EXPECT_EQ(std::count(buffer.bytes().begin(), buffer.bytes().end(), 2), 7 * 4);
}

}  // namespace
}  // namespace tavro

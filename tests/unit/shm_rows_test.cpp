#include "host/wayland/shm_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "pixels/scale.h"
#include "platform/video.h"

namespace tavro {
namespace {

using Kind = ShmUpdate::Kind;

// The changed rows of a frame, as the window's rows the compositor reads again.
TEST(ShmRows, DamageIsTheChangedRowsWhereThePictureSits) {
  struct Case {
    int w, h;          // the window's pixels
    int first, count;  // picture rows changed
    int y, rows;       // the damage expected: all of the width, rows y .. y + rows - 1
  };
  const Case cases[] = {
      // F11 on a square output: the picture 1024 x 768, 128 rows down. The cursor's cells
      // in the grid's first row are picture rows 8 .. 15, window rows 31 .. 60 of it.
      {1024, 1024, 8, 8, 159, 30},
      {1024, 1024, 192, 8, 865, 31},  // the grid's last row, at the picture's foot
      {960, 720, 8, 8, 29, 29},       // 4:3: the picture fills the window
      {1920, 1080, 8, 8, 43, 43},     // wider than 4:3: black beside it, none above
      {600, 1000, 8, 8, 293, 18},     // taller: 600 x 450, 275 rows down
      {600, 1000, 0, 1, 275, 2},      // the picture's first row
      {600, 1000, 199, 1, 723, 2},    // its last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.w << "x" << c.h << " rows " << c.first << "+" << c.count);
    ShmRows rows;
    rows.Resize(c.w, c.h);
    const ShmUpdate whole = rows.Whole(0, true);
    EXPECT_EQ(whole.kind, Kind::kWhole);
    EXPECT_EQ(whole.damage_y, 0);
    EXPECT_EQ(whole.damage_h, c.h);
    // The same buffer again, back from the compositor: only the changed rows.
    const ShmUpdate u = rows.Rows(0, c.first, c.count);
    ASSERT_EQ(u.kind, Kind::kRows);
    EXPECT_EQ(u.damage_y, c.y);
    EXPECT_EQ(u.damage_h, c.rows);
    EXPECT_EQ(u.to.y + u.top, c.y);
    EXPECT_EQ(u.bottom - u.top, c.rows);
  }
}

TEST(ShmRows, RowsThatAWindowTooSmallLeavesOutAreNotHandedOver) {
  ShmRows rows;
  rows.Resize(4, 3);  // three rows of the window for the picture's 200
  rows.Whole(0, true);
  EXPECT_EQ(rows.Rows(0, 8, 8).kind, Kind::kNothing);
}

// A model of what each buffer and the screen show, row by row of the window: the frame
// number each window row of the picture was last drawn from. The picture's rows carry the
// number of the frame that last changed them. After every update, the buffer handed over
// must show the newest picture in every row, and the damage must cover every row where it
// differs from the buffer the compositor showed before.
class Screen {
 public:
  Screen(int w, int h) : w_(w), h_(h), to_(FitFourByThree(w, h)) {
    rows_.Resize(w, h);
    for (auto& b : buffers_) b.assign(static_cast<std::size_t>(h), -1);
    shown_.assign(static_cast<std::size_t>(h), -1);
  }

  void Whole(std::size_t i) {
    picture_.fill(++frame_);
    Check(i, rows_.Whole(i, true));
  }

  void Rows(std::size_t i, int first, int count) {
    ++frame_;
    for (int r = first; r < first + count; ++r) picture_[static_cast<std::size_t>(r)] = frame_;
    Check(i, rows_.Rows(i, first, count));
  }

 private:
  // The frame that window row y shows, drawn now.
  int Current(int y) const {
    const int s = NearestScale::Under(y - to_.y, to_.h, kScreenHeight);
    return picture_[static_cast<std::size_t>(s)];
  }

  void Check(std::size_t i, const ShmUpdate& u) {
    ASSERT_NE(u.kind, Kind::kNothing);
    std::vector<int>& b = buffers_[i];
    const int from = u.kind == Kind::kWhole ? to_.y : to_.y + u.top;
    const int end = u.kind == Kind::kWhole ? to_.y + to_.h : to_.y + u.bottom;
    for (int y = from; y < end; ++y) b[static_cast<std::size_t>(y)] = Current(y);
    for (int y = to_.y; y < to_.y + to_.h; ++y) {
      const auto row = static_cast<std::size_t>(y);
      ASSERT_EQ(b[row], Current(y))
          << "window row " << y << " of buffer " << i << ", frame " << frame_;
      if (b[row] != shown_[row]) {
        ASSERT_TRUE(y >= u.damage_y && y < u.damage_y + u.damage_h)
            << "window row " << y << " changed outside the damage, frame " << frame_;
      }
    }
    shown_ = b;
  }

  int w_, h_;
  PictureRect to_;
  ShmRows rows_;
  std::array<std::vector<int>, ShmRows::kBuffers> buffers_;
  std::vector<int> shown_;
  std::array<int, kScreenHeight> picture_{};
  int frame_ = 0;
};

// The buffers each frame goes to, in the orders a compositor may give them back, in a window
// that is not 4:3 (the picture 128 rows down).
TEST(ShmRows, EveryBufferCatchesUpOnTheRowsItMissed) {
  struct Step {
    std::size_t buffer;
    int first, count;
  };
  const std::vector<std::vector<Step>> orders = {
      // One after another: each buffer missed the two frames before.
      {{1, 8, 8}, {2, 16, 8}, {0, 24, 8}, {1, 32, 8}, {2, 8, 8}, {0, 100, 50}},
      // The first buffer held for two frames while the others went in turn.
      {{1, 8, 8}, {2, 16, 8}, {1, 40, 8}, {2, 48, 8}, {0, 0, 4}, {0, 190, 10}},
      // Rows far apart, then rows between them: the catch-up spans them all.
      {{1, 0, 8}, {2, 192, 8}, {0, 96, 8}, {1, 96, 8}, {2, 8, 8}, {0, 184, 8}},
      // The same buffer each time, as an idle compositor gives it back.
      {{0, 8, 8}, {0, 16, 8}, {0, 8, 16}},
  };
  for (std::size_t n = 0; n < orders.size(); ++n) {
    SCOPED_TRACE(::testing::Message() << "order " << n);
    Screen screen(1024, 1024);
    screen.Whole(0);
    for (const Step& s : orders[n]) {
      screen.Rows(s.buffer, s.first, s.count);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ShmRows, ANewSizeOrAWholeFrameIsDrawnWholeInEveryBuffer) {
  Screen screen(1024, 1024);
  screen.Whole(0);
  screen.Rows(1, 8, 8);
  screen.Whole(2);  // a redraw: the others are drawn whole next
  screen.Rows(0, 8, 8);
  screen.Rows(1, 16, 8);
  ShmRows rows;
  rows.Resize(1024, 1024);
  rows.Whole(0, true);
  rows.Rows(0, 8, 8);
  rows.Resize(800, 1000);  // no buffer shows anything of the window at its new size
  EXPECT_EQ(rows.Rows(0, 8, 8).kind, Kind::kWhole);
  // A window shown black has no picture yet: its next frame is drawn whole.
  rows.Whole(1, false);
  EXPECT_EQ(rows.Rows(1, 8, 8).kind, Kind::kWhole);
}

}  // namespace
}  // namespace tavro

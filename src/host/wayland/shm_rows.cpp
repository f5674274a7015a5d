#include "host/wayland/shm_rows.h"

#include <algorithm>

#include "pixels/scale.h"
#include "platform/video.h"

namespace tavro {

namespace {

// Rows first .. end - 1 joined to the rows a buffer already lacks.
void Join(int& stale_first, int& stale_end, int first, int end) {
  const bool none = stale_end <= stale_first;
  stale_first = none ? first : std::min(stale_first, first);
  stale_end = none ? end : std::max(stale_end, end);
}

}  // namespace

void ShmRows::Resize(int w, int h) {
  w_ = std::max(1, w);
  h_ = std::max(1, h);
  buffers_.fill(Stale{});
}

ShmUpdate ShmRows::WholeUpdate() const {
  ShmUpdate u;
  u.kind = ShmUpdate::Kind::kWhole;
  u.to = FitFourByThree(w_, h_);
  u.damage_h = h_;
  return u;
}

ShmUpdate ShmRows::Whole(std::size_t i, bool picture) {
  buffers_.fill(Stale{});
  buffers_[i].whole = !picture;
  return WholeUpdate();
}

ShmUpdate ShmRows::Rows(std::size_t i, int first, int count) {
  const int end = first + count;
  for (std::size_t o = 0; o < buffers_.size(); ++o) {
    if (o != i && !buffers_[o].whole) Join(buffers_[o].first, buffers_[o].end, first, end);
  }
  Stale& b = buffers_[i];
  if (b.whole) {
    b = Stale{false, 0, 0};
    return WholeUpdate();
  }
  // This buffer's own older changes, and the new ones.
  int from = b.first;
  int to = b.end;
  Join(from, to, first, end);
  b.first = b.end = 0;
  ShmUpdate u;
  u.to = FitFourByThree(w_, h_);
  u.top = NearestScale::FirstOver(from, u.to.h, kScreenHeight);
  u.bottom = NearestScale::FirstOver(to, u.to.h, kScreenHeight);
  // In a window too small to show every row, the changed ones may all be left out.
  if (u.to.w <= 0 || u.bottom <= u.top) return u;
  u.kind = ShmUpdate::Kind::kRows;
  u.damage_y = u.to.y + u.top;
  u.damage_h = u.bottom - u.top;
  return u;
}

}  // namespace tavro

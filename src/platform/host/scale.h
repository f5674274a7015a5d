#pragma once
// Nearest-neighbour scaling of a picture of 32-bit pixels, the way the window shows the frame
// at any size: each target pixel takes the colour of the source pixel under its centre. The
// target is made a band of rows at a time, so that a small buffer can carry it.

#include <cstdint>
#include <vector>

namespace tavro {

class NearestScale {
 public:
  // Each size at least 1 by 1.
  NearestScale(int source_w, int source_h, int target_w, int target_h);

  // Target rows first .. first + count - 1 of `source` (source_w pixels to a row, rows one
  // after the other) into `rows`, whose rows start `pitch` bytes apart.
  void Rows(const std::uint32_t* source, int first, int count, std::uint8_t* rows,
            int pitch) const;

  // The source row or column under the centre of target row or column t of n, of m.
  static int Under(int t, int n, int m) {
    return static_cast<int>((2 * std::int64_t{t} + 1) * m / (2 * std::int64_t{n}));
  }

 private:
  int source_w_, source_h_, target_w_, target_h_;
  // The first target column of each source column, then target_w_.
  std::vector<int> run_starts_;
};

}  // namespace tavro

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
  void Rows(const std::uint32_t* source, int first, int count, std::uint8_t* rows, int pitch) const;

  // The same rows, as Rows makes them, into the buffer of a window that the display reads
  // next: written past the caches, as a fill of the whole window would be, instead of each
  // cache line of it first read in only to be overwritten.
  void StreamRows(const std::uint32_t* source, int first, int count, std::uint8_t* rows,
                  int pitch) const;

  // The source row or column under the centre of target row or column t of n, of m.
  static int Under(int t, int n, int m) {
    return static_cast<int>((2 * std::int64_t{t} + 1) * m / (2 * std::int64_t{n}));
  }

  // The first target row or column of n that shows source row or column s of m, or a later
  // one; n where there is none.
  static int FirstOver(int s, int n, int m) {
    // Under(t) >= s exactly where (2t + 1) m >= 2 n s.
    const std::int64_t above = 2 * std::int64_t{n} * s - m;
    if (above <= 0) return 0;
    return static_cast<int>((above + 2 * std::int64_t{m} - 1) / (2 * std::int64_t{m}));
  }

 private:
  // One target row from the source row `pixels`.
  void Row(const std::uint32_t* pixels, std::uint32_t* row) const;
  // The source row that target row t shows.
  const std::uint32_t* SourceRow(const std::uint32_t* source, int t) const;

  int source_w_, source_h_, target_w_, target_h_;
  // The first target column of each source column, then target_w_.
  std::vector<int> run_starts_;
};

}  // namespace tavro

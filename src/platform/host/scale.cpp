#include "platform/host/scale.h"

#include <cstring>

namespace tavro {

NearestScale::NearestScale(int source_w, int source_h, int target_w, int target_h)
    : source_w_(source_w),
      source_h_(source_h),
      target_w_(target_w),
      target_h_(target_h),
      run_starts_(source_w + 1, target_w) {
  // Going right, target columns take the same source column or a later one: each source
  // column gives one run of target columns, empty where the target is the narrower.
  for (int t = target_w - 1; t >= 0; --t) run_starts_[Under(t, target_w, source_w)] = t;
  for (int s = source_w - 1; s >= 0; --s)
    if (run_starts_[s] > run_starts_[s + 1]) run_starts_[s] = run_starts_[s + 1];
}

void NearestScale::Rows(const std::uint32_t* source, int first, int count, std::uint8_t* rows,
                        int pitch) const {
  const std::size_t row_bytes = sizeof(std::uint32_t) * target_w_;
  int previous = -1;
  for (int i = 0; i < count; ++i) {
    auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(i) * pitch);
    const int from = Under(first + i, target_h_, source_h_);
    if (from == previous) {
      std::memcpy(row, rows + static_cast<std::ptrdiff_t>(i - 1) * pitch, row_bytes);
      continue;
    }
    previous = from;
    const std::uint32_t* pixels = source + static_cast<std::ptrdiff_t>(from) * source_w_;
    // Four pixels at a time, the last store of a run running on into the runs after it,
    // which are written next; never past the end of the row.
    for (int s = 0; s < source_w_; ++s) {
      const std::uint32_t c = pixels[s];
      const std::uint32_t four[4] = {c, c, c, c};
      int t = run_starts_[s];
      const int end = run_starts_[s + 1];
      for (; t < end && t + 4 <= target_w_; t += 4) std::memcpy(row + t, four, sizeof four);
      for (; t < end; ++t) row[t] = c;
    }
  }
}

}  // namespace tavro

#include "pixels/scale.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavro {

namespace {

// Stores that go to memory without first reading each cache line of it in, and that leave
// the caches to others: a window's buffer is written in full and read next by the display
// server, on another processor.
void StreamPixels(std::uint32_t* to, const std::uint32_t* from, int count) {
#if defined(__SSE2__)
  int i = 0;
  for (; i < count && reinterpret_cast<std::uintptr_t>(to + i) % 16 != 0; ++i)
    _mm_stream_si32(reinterpret_cast<int*>(to + i), static_cast<int>(from[i]));
  for (; i + 4 <= count; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  for (; i < count; ++i) _mm_stream_si32(reinterpret_cast<int*>(to + i), static_cast<int>(from[i]));
#else
  std::memcpy(to, from, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
#endif
}

// Streamed stores are ordered with no others until this.
void EndStreaming() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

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

void NearestScale::Row(const std::uint32_t* pixels, std::uint32_t* row) const {
  // Four pixels at a time, the last store of a run running on into the runs after it, which
  // are written next; never past the end of the row.
  for (int s = 0; s < source_w_; ++s) {
    const std::uint32_t c = pixels[s];
    const std::uint32_t four[4] = {c, c, c, c};
    int t = run_starts_[s];
    const int end = run_starts_[s + 1];
    for (; t < end && t + 4 <= target_w_; t += 4) std::memcpy(row + t, four, sizeof four);
    for (; t < end; ++t) row[t] = c;
  }
}

const std::uint32_t* NearestScale::SourceRow(const std::uint32_t* source, int t) const {
  return source + static_cast<std::ptrdiff_t>(Under(t, target_h_, source_h_)) * source_w_;
}

void NearestScale::Rows(const std::uint32_t* source, int first, int count, std::uint8_t* rows,
                        int pitch) const {
  const std::size_t row_bytes = sizeof(std::uint32_t) * static_cast<std::size_t>(target_w_);
  const std::uint32_t* previous = nullptr;
  for (int i = 0; i < count; ++i) {
    auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(i) * pitch);
    const std::uint32_t* pixels = SourceRow(source, first + i);
    if (pixels == previous) {
      std::memcpy(row, rows + static_cast<std::ptrdiff_t>(i - 1) * pitch, row_bytes);
    } else {
      Row(pixels, row);
      previous = pixels;
    }
  }
}

void NearestScale::StreamRows(const std::uint32_t* source, int first, int count, std::uint8_t* rows,
                              int pitch) const {
  // Each row of the target is made once in a buffer that stays in the cache, then streamed
  // to every target row that shows it.
  std::vector<std::uint32_t> made(static_cast<std::size_t>(target_w_));
  const std::uint32_t* previous = nullptr;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t* pixels = SourceRow(source, first + i);
    if (pixels != previous) {
      Row(pixels, made.data());
      previous = pixels;
    }
    StreamPixels(reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(i) * pitch),
                 made.data(), target_w_);
  }
  EndStreaming();
}

}  // namespace tavro

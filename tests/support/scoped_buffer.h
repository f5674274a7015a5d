#pragma once
// A frame buffer for one test: a 65000-byte block of one fill byte (not zero, so that
// the code under test cannot count on a clean block) installed as Buffer while it lives.

#include <cstdint>
#include <vector>

#include "render/frame_buffer.h"

namespace tavro::testing {

class ScopedBuffer {
 public:
  explicit ScopedBuffer(std::uint8_t fill = 0xA5) : block_(kBufferSize, fill) {
    Buffer = block_.data();
  }
  ~ScopedBuffer() { Buffer = nullptr; }
  ScopedBuffer(const ScopedBuffer&) = delete;
  ScopedBuffer& operator=(const ScopedBuffer&) = delete;

  std::uint8_t at(int x, int y) const { return block_[y * kScreenWidth + x]; }
  const std::vector<std::uint8_t>& bytes() const { return block_; }

 private:
  std::vector<std::uint8_t> block_;
};

}  // namespace tavro::testing

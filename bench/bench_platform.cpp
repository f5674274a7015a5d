#include "bench/bench_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavro::bench {

BenchPlatform& TheBenchPlatform() {
  static BenchPlatform platform;
  return platform;
}

BenchPlatform::BenchPlatform() { InstallPlatform({this, this, this, this, &files}); }

std::uint8_t* BenchPlatform::Allocate(std::size_t size) {
  return static_cast<std::uint8_t*>(std::malloc(size));
}

void BenchPlatform::Release(std::uint8_t* block, std::size_t) { std::free(block); }

void BenchPlatform::WriteStdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Nothing measured here ends the program: an exit, even with status 0, means the run failed.
void BenchPlatform::Exit(int status) {
  std::fflush(stdout);
  std::fprintf(stderr, "benchmark: the program ended with status %d\n", status);
  std::_Exit(status == 0 ? 1 : status);
}

void BenchPlatform::Write(std::string_view utf8) { WriteStdout(utf8); }

void BenchPlatform::OpenWindow(std::string_view) {}

void BenchPlatform::CloseWindow() {}

void BenchPlatform::Present(const std::uint8_t* frame) {
  std::memcpy(last_frame.data(), frame, last_frame.size());
  ++frames;
}

void BenchPlatform::SetTitle(std::string_view t) { title = t; }

bool BenchPlatform::KeystrokeWaiting() { return next_ < script_.size(); }

Keystroke BenchPlatform::TakeKeystroke() {
  if (next_ == script_.size()) {
    std::fprintf(stderr, "benchmark: a key was read after the end of the script\n");
    std::_Exit(1);
  }
  return script_[next_++];
}

bool BenchPlatform::TakeBreakRequest() { return false; }

void BenchPlatform::Script(std::vector<Keystroke> keys) {
  script_ = std::move(keys);
  next_ = 0;
}

}  // namespace tavro::bench

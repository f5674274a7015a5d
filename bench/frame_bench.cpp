// One frame: its composition against clearing and copying out a frame's bytes, and the
// present's conversion to the window's pixels against a plain table lookup of every byte.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "bench/bench_platform.h"
#include "editor/program.h"
#include "level/level.h"
#include "pixels/palette.h"
#include "pixels/scale.h"
#include "render/compose.h"
#include "render/frame_buffer.h"

namespace tavro::bench {
namespace {

// The frame buffer block, as program entry allocates it.
void UseFrameBuffer() {
  static std::uint8_t* block = GetMem(kBufferSize);
  Buffer = block;
}

void NewLevel() { InitialiseModel("BENCH"); }

// Every cell the crossing, the tile with the most pixels, under a crossing cursor, and the
// five markers on cells of their own.
void WorstGrid() {
  InitialiseModel("BENCH");
  Level.cells.fill(kLastCode);
  Current = kLastCode;
  Edit_X = 10;
  Edit_Y = 11;
  for (std::size_t i = 0; i < kStartBytes.size(); ++i)
    *kStartBytes[i] = static_cast<std::uint8_t>((i / 2 + 1) * 24);
}

void BM_ComposeFrame(benchmark::State& state, void (*set_up)()) {
  TheBenchPlatform();
  UseFrameBuffer();
  set_up();
  for (auto _ : state) ComposeFrame();
  benchmark::DoNotOptimize(TheBenchPlatform().last_frame.data());
}
BENCHMARK_CAPTURE(BM_ComposeFrame, new_level, NewLevel);
BENCHMARK_CAPTURE(BM_ComposeFrame, worst_grid, WorstGrid);

// The least any frame costs: the frame cleared in one fill and copied out in one copy.
void BM_FloorClearAndCopy(benchmark::State& state) {
  std::vector<std::uint8_t> block(kBufferSize);
  std::vector<std::uint8_t> out(kFrameBytes);
  for (auto _ : state) {
    std::memset(block.data(), 0, kFrameBytes);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
    std::memcpy(out.data(), block.data(), kFrameBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloorClearAndCopy);

// What the editor presents on the worst grid, and room for it as pixels. Both loops below
// use these same blocks, since how the blocks lie in memory alone can change the time of
// either by half.
struct Conversion {
  std::vector<std::uint8_t> frame;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kFrameBytes);
};

Conversion& TheConversion() {
  static Conversion c = [] {
    TheBenchPlatform();
    UseFrameBuffer();
    WorstGrid();
    ComposeFrame();
    return Conversion{{Buffer, Buffer + kFrameBytes}};
  }();
  return c;
}

// Into rows of the texture's pitch for 320 pixels, as SDL's streaming texture has them.
void BM_PresentConversion(benchmark::State& state) {
  Conversion& c = TheConversion();
  for (auto _ : state) {
    ToArgb8888(c.frame.data(), kScreenWidth, kScreenHeight, c.pixels.data(), kScreenWidth * 4);
    benchmark::DoNotOptimize(c.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PresentConversion);

void BM_FloorTableLookup(benchmark::State& state) {
  Conversion& c = TheConversion();
  const std::array<std::uint32_t, 256>& table = Argb8888Palette();
  for (auto _ : state) {
    for (int i = 0; i < kFrameBytes; ++i) c.pixels[i] = table[c.frame[i]];
    benchmark::DoNotOptimize(c.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloorTableLookup);

// The converted frame scaled into a window of 1280 x 960, the editor's window on a desktop of
// 1280 x 1024, against filling such a window's pixels with one colour, as the minimal SDL2
// program of the whole-program floor does on each key.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 960;

std::vector<std::uint32_t>& TheWindow() {
  static std::vector<std::uint32_t> window(std::size_t{kWindowWidth} * kWindowHeight);
  return window;
}

void BM_ScaleIntoWindow(benchmark::State& state) {
  Conversion& c = TheConversion();
  ToArgb8888(c.frame.data(), kScreenWidth, kScreenHeight, c.pixels.data(), kScreenWidth * 4);
  std::vector<std::uint32_t>& window = TheWindow();
  const NearestScale scale(kScreenWidth, kScreenHeight, kWindowWidth, kWindowHeight);
  for (auto _ : state) {
    scale.Rows(c.pixels.data(), 0, kWindowHeight, reinterpret_cast<std::uint8_t*>(window.data()),
               kWindowWidth * 4);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleIntoWindow);

void BM_StreamScaleIntoWindow(benchmark::State& state) {
  Conversion& c = TheConversion();
  ToArgb8888(c.frame.data(), kScreenWidth, kScreenHeight, c.pixels.data(), kScreenWidth * 4);
  std::vector<std::uint32_t>& window = TheWindow();
  const NearestScale scale(kScreenWidth, kScreenHeight, kWindowWidth, kWindowHeight);
  for (auto _ : state) {
    scale.StreamRows(c.pixels.data(), 0, kWindowHeight,
                     reinterpret_cast<std::uint8_t*>(window.data()), kWindowWidth * 4);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StreamScaleIntoWindow);

void BM_FloorFillWindow(benchmark::State& state) {
  std::vector<std::uint32_t>& window = TheWindow();
  std::uint32_t colour = 0;
  for (auto _ : state) {
    std::fill(window.begin(), window.end(), ++colour);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloorFillWindow);

}  // namespace
}  // namespace tavro::bench

// The editor's loop on a script of keys, as a level designer types them: each keystroke read,
// its command run and its frame composed and presented.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_platform.h"
#include "editor/edit_level.h"
#include "editor/program.h"
#include "render/frame_buffer.h"

namespace tavro::bench {
namespace {

constexpr int kKeys = 100'000;

// The keystrokes of the mix, as the keyboard delivers them; an extended key is two
// characters and so two frames.
constexpr Keystroke kRight{0, 0x4D}, kLeft{0, 0x4B}, kUp{0, 0x48}, kDown{0, 0x50};
constexpr Keystroke kEnter{0x0D, 0x1C};
constexpr Keystroke kNext{'n', 0}, kPrevious{'e', 0};
constexpr Keystroke kF1{0, 0x3B};  // F2..F5 follow it

Keystroke Typed(std::uint8_t c) { return {c, 0}; }

// Mostly moves, then stamps and tile selections, now and then a start marker; fixed seed.
std::vector<Keystroke> DesignerKeys() {
  std::mt19937 random(8);
  std::uniform_int_distribution<int> percent(0, 99), move(0, 3), digit(0, 9), marker(0, 4);
  const Keystroke moves[] = {kRight, kLeft, kUp, kDown};
  const std::uint8_t french[] = {'&', 0x82, '"', '\'', '(', '-', 0x8A, '_', 0x87, 0x85};
  std::vector<Keystroke> keys;
  for (int i = 0; i < kKeys; ++i) {
    const int p = percent(random);
    if (p < 55) {
      keys.push_back(moves[move(random)]);
    } else if (p < 75) {
      keys.push_back(kEnter);
    } else if (p < 85) {
      keys.push_back(Typed(static_cast<std::uint8_t>('0' + digit(random))));
    } else if (p < 90) {
      keys.push_back(Typed(french[digit(random)]));
    } else if (p < 96) {
      keys.push_back(p % 2 == 0 ? kNext : kPrevious);
    } else {
      keys.push_back({0, static_cast<std::uint8_t>(kF1.scan_code + marker(random))});
    }
  }
  keys.push_back(Typed('q'));
  return keys;
}

void BM_EditLevel(benchmark::State& state) {
  BenchPlatform& platform = TheBenchPlatform();
  Buffer = GetMem(kBufferSize);
  platform.Script(DesignerKeys());
  platform.frames_presented = 0;
  for (auto _ : state) {
    InitialiseModel("BENCH");
    platform.Rewind();
    EditLevel();
  }
  benchmark::DoNotOptimize(platform.last_frame.data());
  state.counters["keys_per_second"] =
      benchmark::Counter(kKeys, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["frames_per_key"] =
      static_cast<double>(platform.frames_presented) /
      (static_cast<double>(kKeys + 1) * static_cast<double>(state.iterations()));
  FreeMem(Buffer, kBufferSize);
}
BENCHMARK(BM_EditLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavro::bench

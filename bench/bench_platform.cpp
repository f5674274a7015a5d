#include "bench/bench_platform.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace tavro::bench {

BenchPlatform& TheBenchPlatform() {
  static BenchPlatform platform;
  static const bool set_up = [] {
    platform.keep_every_frame = false;
    // The program's exit comes out of the benchmark as an exception that nothing catches.
    std::set_terminate([] {
      std::fprintf(stderr, "benchmark: the program ended; it wrote: %s\n",
                   platform.stdout_bytes.c_str());
      std::_Exit(1);
    });
    return true;
  }();
  (void)set_up;
  return platform;
}

}  // namespace tavro::bench

#pragma once
// The benchmarks' platform: the tests' fake, keeping only the last frame and title, with the
// real files. Nothing measured ends the program: an exit ends the benchmark program with
// the program's own output.

#include "support/fake_platform.h"

namespace tavro::bench {

using BenchPlatform = testing::FakePlatform;

// The benchmark program's one platform, made and installed on first use.
BenchPlatform& TheBenchPlatform();

}  // namespace tavro::bench

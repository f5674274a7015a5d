// Saving and loading a level through the file layer, each against the same bytes moved by
// the fewest system calls that do the same job: for saving, each file written under a
// temporary name, flushed to the disk, renamed into place and its directory flushed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "bench/bench_platform.h"
#include "editor/program.h"
#include "files/binary_level.h"
#include "files/export_level.h"
#include "level/level_bytes.h"

namespace tavro::bench {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// A directory of its own under $TMPDIR (else /tmp), on the disk the user saves to.
class TempDir {
 public:
  TempDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "tavro-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Cells of every code, start positions all over the grid; fixed seed.
void VariedLevel(const TempDir& dir) {
  InitialiseModel(dir / "BENCH");
  std::mt19937 random(8);
  std::uniform_int_distribution<int> code(0, kLastCode), position(0, 252);
  for (std::uint8_t& cell : Level.cells) cell = static_cast<std::uint8_t>(code(random));
  for (std::uint8_t* b : kStartBytes) *b = static_cast<std::uint8_t>(position(random));
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void SafeWrite(const std::string& dir, const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("open");
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("write");
  if (fsync(fd) != 0 || close(fd) != 0) Fail("fsync");
  if (rename(temporary.c_str(), path.c_str()) != 0) Fail("rename");
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd < 0 || fsync(dfd) != 0 || close(dfd) != 0) Fail("fsync of the directory");
}

void BM_SaveAndExport(benchmark::State& state) {
  TheBenchPlatform();
  TempDir dir;
  VariedLevel(dir);
  for (auto _ : state) {
    SaveLevel();
    ExportLevel();
  }
}
BENCHMARK(BM_SaveAndExport)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FloorSafeWriteTwoFiles(benchmark::State& state) {
  TheBenchPlatform();
  TempDir dir;
  VariedLevel(dir);
  SaveLevel();
  ExportLevel();
  const std::string raw = Contents(StrFile2), lev = Contents(StrFile1);
  for (auto _ : state) {
    SafeWrite(dir.path(), StrFile2, raw);
    SafeWrite(dir.path(), StrFile1, lev);
  }
}
BENCHMARK(BM_FloorSafeWriteTwoFiles)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadLevel(benchmark::State& state) {
  TheBenchPlatform();
  TempDir dir;
  VariedLevel(dir);
  SaveLevel();
  for (auto _ : state) LoadLevel();
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FloorReadFile(benchmark::State& state) {
  TheBenchPlatform();
  TempDir dir;
  VariedLevel(dir);
  SaveLevel();
  std::uint8_t bytes[kLevelFileBytes];
  for (auto _ : state) {
    const int fd = open(StrFile2.c_str(), O_RDONLY);
    if (fd < 0 || read(fd, bytes, sizeof bytes) != sizeof bytes || close(fd) != 0) Fail("read");
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_FloorReadFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tavro::bench

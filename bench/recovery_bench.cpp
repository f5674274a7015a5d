// What the recovery copy costs for one key that changes the level: the copy brought up to
// date on the real host (encoded, written under a temporary name, flushed to the disk and
// renamed over the last one), against the same bytes written, flushed and renamed by hand.
// The editor does this only once no key waits, after the key's frame is on the screen.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_platform.h"
#include "editor/program.h"
#include "editor/recovery.h"
#include "files/recovery_copy.h"
#include "level/level.h"
#include "posix/posix_recovery.h"

namespace tavro::bench {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// A state folder of its own under $TMPDIR (else /tmp), and the host keeping copies in it.
class StateFolder {
 public:
  StateFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "tavro-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    path_ = pattern;
    recovery_.getenv = [this](const char* name) -> const char* {
      return std::string_view(name) == "XDG_STATE_HOME" ? path_.c_str() : nullptr;
    };
    previous_ = InstalledPlatform();
    Platform p = previous_;
    p.recovery = &recovery_;
    InstallPlatform(p);
  }
  ~StateFolder() {
    InitialiseModel(path_ + "/BENCH");  // copies off again for the other benchmarks
    InstallPlatform(previous_);
    std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  PosixRecovery recovery_;
  Platform previous_;
};

void BM_RecoveryCopyPerChangedKey(benchmark::State& state) {
  TheBenchPlatform();
  StateFolder folder;
  InitialiseModel(folder.path() + "/BENCH");
  StartRecovery("BENCH");
  std::uint8_t code = 0;
  for (auto _ : state) {
    Level(1, 1) = code;  // never the dot: the level always differs from the saved one
    code = static_cast<std::uint8_t>((code + 1) % 10);
    NoteShownLevel();
    KeepRecoveryCopy();
  }
  if (std::distance(std::filesystem::directory_iterator(folder.path() + "/tavro"), {}) != 1)
    Fail("the copy");
}
BENCHMARK(BM_RecoveryCopyPerChangedKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FloorFlushedRename(benchmark::State& state) {
  TheBenchPlatform();
  StateFolder folder;
  const std::string bytes =
      EncodeRecoveryCopy({LevelBytes{}, folder.path() + "/BENCH.RAW", 1'766'580'000, 1234});
  const std::string path = folder.path() + "/copy", temporary = path + ".new";
  for (auto _ : state) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) Fail("open");
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("write");
    if (fsync(fd) != 0 || close(fd) != 0) Fail("fsync");
    if (rename(temporary.c_str(), path.c_str()) != 0) Fail("rename");
  }
}
BENCHMARK(BM_FloorFlushedRename)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tavro::bench

#pragma once
// A light platform for measuring the core on its own: keystrokes played from a script, each
// presented frame copied into one buffer that keeps only the last, the title kept as a
// string, the real files. A fatal error prints its line and ends the benchmark program.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/host/posix_files.h"
#include "platform/process.h"
#include "platform/video.h"

namespace tavro::bench {

class BenchPlatform;

// The benchmark program's one platform, made and installed on first use.
BenchPlatform& TheBenchPlatform();

class BenchPlatform final : public ProcessHost,
                            public ConsoleHost,
                            public VideoHost,
                            public KeyboardHost {
 public:
  // Installs itself as the platform.
  BenchPlatform();
  BenchPlatform(const BenchPlatform&) = delete;
  BenchPlatform& operator=(const BenchPlatform&) = delete;

  // ProcessHost
  std::uint8_t* Allocate(std::size_t size) override;
  void Release(std::uint8_t* block, std::size_t size) override;
  void WriteStdout(std::string_view bytes) override;
  [[noreturn]] void Exit(int status) override;
  // ConsoleHost
  void Write(std::string_view utf8) override;
  // VideoHost
  void OpenWindow(std::string_view title) override;
  void CloseWindow() override;
  void Present(const std::uint8_t* frame) override;
  void SetTitle(std::string_view title) override;
  // KeyboardHost: the script from the start; reading past its end is a fault of the
  // benchmark and ends the program.
  bool KeystrokeWaiting() override;
  Keystroke TakeKeystroke() override;
  bool TakeBreakRequest() override;

  // Replaces the script and plays it from its first keystroke.
  void Script(std::vector<Keystroke> keys);
  // Plays the script again from its first keystroke.
  void Rewind() { next_ = 0; }

  std::array<std::uint8_t, 64000> last_frame{};
  std::string title;
  std::size_t frames = 0;
  PosixFiles files;

 private:
  std::vector<Keystroke> script_;
  std::size_t next_ = 0;
};

}  // namespace tavro::bench

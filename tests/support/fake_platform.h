#pragma once
// A platform for driving the core in tests: it records what the program writes and shows,
// and turns the program's exit into an exception that the test catches.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/video.h"

namespace tavro::testing {

// Thrown where the real program would end.
struct ProgramExit {
  int status;
};

class FakePlatform final : public ProcessHost, public ConsoleHost, public VideoHost {
 public:
  // Installs itself as the platform; the previous one comes back when it is destroyed.
  FakePlatform();
  ~FakePlatform() override;
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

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

  // Runs f and returns the status it exits with; nothing when it returns instead.
  template <typename F>
  std::optional<int> ExitStatusOf(F&& f) {
    try {
      f();
    } catch (const ProgramExit& e) {
      return e.status;
    }
    return std::nullopt;
  }

  bool fail_allocation = false;
  std::string console;                // everything written to the console
  std::string stdout_bytes;           // everything written to standard output
  std::vector<std::string> events;    // "open TITLE", "close", "allocate N", "release N"
  std::size_t live_allocations = 0;
  std::vector<std::vector<std::uint8_t>> frames;  // a copy of every presented frame
  std::vector<std::string> titles;                // every title set after the window opened

 private:
  Platform previous_;
  std::vector<std::vector<std::uint8_t>> blocks_;
};

}  // namespace tavro::testing

#pragma once
// A platform for driving the core in tests and benchmarks: it records what the program writes
// and shows, plays keystrokes the test has scripted, and turns the program's exit into an
// exception that the test catches.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/recovery_host.h"
#include "platform/video.h"
#include "posix/posix_files.h"

namespace tavro::testing {

// Thrown where the real program would end.
struct ProgramExit {
  int status;
};

// Recovery copies in memory: a folder of files, processes that run or not, a clock that only
// moves when the test moves it, and standard error as a string.
class FakeRecovery final : public RecoveryHost {
 public:
  RecoveryFolder Folder() override;
  std::string AbsolutePath(std::string_view name) override;
  std::vector<std::string> FileNames(const std::string& folder) override;
  CopyFile ReadCopy(const std::string& path, std::size_t limit) override;
  WriteOutcome WriteFile(const std::string& path, std::string_view bytes, bool claim,
                         std::string& problem) override;
  bool RemoveFile(const std::string& path, std::string& problem) override;
  std::int64_t ProcessId() override { return pid; }
  std::optional<ProcessStart> StartOf(std::int64_t process) override;
  std::int64_t Now() override { return now; }
  void WriteStderr(std::string_view text) override { stderr_text += text; }
  void SetSignalNote(std::string_view text) override { signal_note = text; }

  static constexpr const char* kFolder = "/state/tavro";
  RecoveryFolder::State folder_state = RecoveryFolder::State::kReady;
  bool fail_writes = false;                    // every write fails, as on a full disk
  std::map<std::string, std::string> files;    // by path, in kFolder
  std::set<std::string> in_use;                // copies an editor that runs holds
  std::map<std::string, std::string> skipped;  // files that are no copy to read, and why
  std::string held;                            // our copy, in use while it is there
  std::int64_t pid = 4242;
  // The processes that run now, this one included, by pid.
  std::map<std::int64_t, ProcessStart> running = {{4242, {"b0075eed", 1000}}};
  std::int64_t now = 1'700'000'000;
  std::string stderr_text;
  std::string signal_note;
  int writes = 0;  // every WriteFile call
};

class FakePlatform final : public ProcessHost,
                           public ConsoleHost,
                           public VideoHost,
                           public KeyboardHost {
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
  // KeyboardHost. Taking a keystroke when none is left fails the test, where the real
  // keyboard would wait for ever; so does polling an empty keyboard a million times over.
  bool KeystrokeWaiting() override;
  Keystroke TakeKeystroke() override;
  bool TakeBreakRequest() override;

  // The user types: one keystroke per character byte, in order.
  void Type(std::string_view characters);
  // A key without a character: 0, then the scan code.
  void PressExtended(std::uint8_t scan_code);
  // Ctrl-Break, as the BIOS saw it: the break request and a keystroke with neither character
  // nor scan code behind the keys already typed.
  void PressCtrlBreak();
  // A script of keystrokes to play again and again: Rewind types it afresh.
  void Script(std::vector<Keystroke> keys);
  void Rewind();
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

  // The files are the host's own: tests give them paths in a TempDir, and replace entries of
  // files.calls (see file_faults.h) to make host calls fail.
  PosixFiles files;
  // Copies are on, in memory; each test states what it needs of them.
  FakeRecovery recovery;

  bool fail_allocation = false;
  std::string console;              // everything written to the console
  std::string stdout_bytes;         // everything written to standard output
  std::vector<std::string> events;  // "open TITLE", "close", "allocate N", "release N"
  std::size_t live_allocations = 0;
  std::deque<Keystroke> keystrokes;  // typed and not yet read, oldest first
  // Steps the user takes once the program has run out of keys and polled an empty keyboard
  // at least once: each may look at the state and type more keys.
  std::deque<std::function<void()>> idle_steps;
  bool break_requested = false;
  std::vector<std::vector<std::uint8_t>> frames;  // a copy of every presented frame
  std::vector<std::string> titles;                // every title set after the window opened
  // False keeps only the last frame and title, for runs too long to keep every one.
  bool keep_every_frame = true;
  std::array<std::uint8_t, kFrameBytes> last_frame{};
  std::size_t frames_presented = 0;
  std::string last_title;

 private:
  Platform previous_;
  std::vector<std::vector<std::uint8_t>> blocks_;
  std::vector<Keystroke> script_;
  long empty_polls_ = 0;
};

}  // namespace tavro::testing

// The whole editor in its real window, on the real platform, with its real loop, timed from
// outside it: for every key, from the moment SDL puts the key's press in its event queue to
// the return of the present that shows the key's frame (for a key without a character, the
// second frame: the one after its scan code). The keys come from the X server; bench/run.sh
// types them. When the editor ends, one line on standard error lists every key's time:
//   key-to-screen-us: T1 T2 ...
// The editor itself knows nothing of this: the timing lives in wrappers around the hosts.
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <SDL.h>

#include "editor/program.h"
#include "host/keys/sdl_keyboard.h"
#include "host/sdl_video.h"
#include "platform/platform.h"
#include "posix/posix_console.h"
#include "posix/posix_files.h"
#include "posix/posix_process.h"
#include "posix/posix_recovery.h"

namespace tavro::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  std::deque<Clock::time_point> queued;  // key presses SDL has queued, not yet taken
  Clock::time_point pressed;             // of the keystroke being shown
  int frames_left = 0;                   // presents until its frame is on the screen
  std::vector<long> microseconds;        // one per key shown
};

Timing timing;

int OnEvent(void*, SDL_Event* e) {
  if (e->type == SDL_KEYDOWN && e->key.repeat == 0) timing.queued.push_back(Clock::now());
  return 0;
}

class TimedVideo final : public VideoHost {
 public:
  explicit TimedVideo(SdlVideo& video) : video_(video) {}
  void OpenWindow(std::string_view title) override {
    video_.OpenWindow(title);
    SDL_AddEventWatch(OnEvent, nullptr);
  }
  void CloseWindow() override { video_.CloseWindow(); }
  void Present(const std::uint8_t* frame) override {
    video_.Present(frame);
    if (timing.frames_left > 0 && --timing.frames_left == 0) {
      const auto spent = Clock::now() - timing.pressed;
      timing.microseconds.push_back(
          std::chrono::duration_cast<std::chrono::microseconds>(spent).count());
    }
  }
  void SetTitle(std::string_view title) override { video_.SetTitle(title); }

 private:
  SdlVideo& video_;
};

class TimedKeyboard final : public KeyboardHost {
 public:
  explicit TimedKeyboard(SdlKeyboard& keyboard) : keyboard_(keyboard) {}
  bool KeystrokeWaiting() override { return keyboard_.KeystrokeWaiting(); }
  Keystroke TakeKeystroke() override {
    const Keystroke k = keyboard_.TakeKeystroke();
    // Every key bench/run.sh types gives one keystroke; the close button gives one without.
    if (!timing.queued.empty()) {
      timing.pressed = timing.queued.front();
      timing.queued.pop_front();
      timing.frames_left = k.character == 0 ? 2 : 1;
    }
    return k;
  }
  bool TakeBreakRequest() override { return keyboard_.TakeBreakRequest(); }

 private:
  SdlKeyboard& keyboard_;
};

class ReportingProcess final : public ProcessHost {
 public:
  std::uint8_t* Allocate(std::size_t size) override { return process_.Allocate(size); }
  void Release(std::uint8_t* block, std::size_t size) override { process_.Release(block, size); }
  void WriteStdout(std::string_view bytes) override { process_.WriteStdout(bytes); }
  [[noreturn]] void Exit(int status) override {
    std::string line = "key-to-screen-us:";
    for (const long us : timing.microseconds) line += " " + std::to_string(us);
    std::fprintf(stderr, "%s\n", line.c_str());
    process_.Exit(status);
  }

 private:
  PosixProcess process_;
};

}  // namespace
}  // namespace tavro::bench

int main(int argc, char** argv) {
  using namespace tavro;
  static bench::ReportingProcess process;
  static PosixConsole console;
  static SdlVideo video;
  static SdlKeyboard keyboard(video);
  static PosixFiles files;
  static PosixRecovery recovery;  // on, as in the editor, unless TAVRO_RECOVERY=0
  static bench::TimedVideo timed_video(video);
  static bench::TimedKeyboard timed_keyboard(keyboard);
  InstallPlatform({&process, &console, &timed_video, &timed_keyboard, &files, &recovery});
  ProgramEntry(std::vector<std::string>(argv + 1, argv + argc));
}

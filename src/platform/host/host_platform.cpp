#include "platform/host/host_platform.h"

#include <signal.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/host/posix_console.h"
#include "platform/host/posix_files.h"
#include "platform/host/posix_process.h"
#include "platform/host/sdl_keyboard.h"
#include "platform/host/sdl_video.h"

namespace tavro {

namespace {

// Ctrl-C in the terminal ends the program at once with status 255 and no message, as the
// operating system's interrupt did on DOS. Installed before SDL starts, so that
// SDL leaves SIGINT to us instead of turning it into a quit event.
void OnInterrupt(int) { _exit(255); }

void TakeOverInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void InstallHostPlatform() {
  static PosixProcess process;
  static PosixConsole console;
  static SdlVideo video;
  static SdlKeyboard keyboard(video);
  static PosixFiles files;
  GuardStandardStreams();
  TakeOverInterrupt();
  InstallPlatform({&process, &console, &video, &keyboard, &files});
}

}  // namespace tavro

#include "host/host_platform.h"

#include <signal.h>
#include <unistd.h>

#include "host/keys/sdl_keyboard.h"
#include "host/sdl_video.h"
#include "platform/platform.h"
#include "posix/posix_console.h"
#include "posix/posix_files.h"
#include "posix/posix_process.h"
#include "posix/posix_recovery.h"

namespace tavro {

namespace {

// Ctrl-C in the terminal ends the program at once with status 255 and no message, as the
// operating system's interrupt did on DOS. Installed before SDL starts, so that
// SDL leaves SIGINT to us instead of turning it into a quit event.
void OnInterrupt(int) {
  // Where unsaved changes are kept is said first; the note was made ready beforehand, since
  // a signal handler can do little more than write it.
  WriteSignalNote();
  _exit(255);
}

// A request to end (kill's default, the terminal hanging up) ends the program as it always
// did, by that signal, once the note is written.
void OnEndRequest(int signal_number) {
  WriteSignalNote();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void TakeOverInterrupt() {
  Handle(SIGINT, OnInterrupt);
  Handle(SIGTERM, OnEndRequest);
  Handle(SIGHUP, OnEndRequest);
}

}  // namespace

void InstallHostPlatform() {
  static PosixProcess process;
  static PosixConsole console;
  static SdlVideo video;
  static SdlKeyboard keyboard(video);
  static PosixFiles files;
  static PosixRecovery recovery;
  GuardStandardStreams();
  TakeOverInterrupt();
  InstallPlatform({&process, &console, &video, &keyboard, &files, &recovery});
}

}  // namespace tavro

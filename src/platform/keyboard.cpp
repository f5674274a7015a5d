#include "platform/keyboard.h"

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace tavro {

namespace {

// The second half of an extended keystroke, carried from one ReadKey to the next; 0 when none.
std::uint8_t pending_scan_code = 0;

KeyboardHost& Host() { return *InstalledPlatform().keyboard; }

}  // namespace

bool KeyPressed() { return pending_scan_code != 0 || Host().KeystrokeWaiting(); }

std::uint8_t ReadKey() {
  std::uint8_t c = pending_scan_code;
  pending_scan_code = 0;
  if (c == 0) {
    const Keystroke k = Host().TakeKeystroke();
    c = k.character;
    if (c == 0) {
      pending_scan_code = k.scan_code;
      // The BIOS leaves a keystroke with neither character nor scan code for Ctrl-Break.
      if (k.scan_code == 0) c = 0x03;
    }
  }
  // Ctrl-Break is acted on once the keystroke is taken, whichever keystroke that was.
  if (Host().TakeBreakRequest()) {
    WriteConsole("^C");
    EndConsoleLine();
    Halt(255);
  }
  return c;
}

std::uint8_t UpCase(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

void ResetKeyboard() { pending_scan_code = 0; }

}  // namespace tavro

#pragma once
// The keyboard as the PC BIOS delivered it: one character at a time, an extended key (cursor
// and function keys) as byte 0 followed by its scan code, and Ctrl-Break ending the program.

#include <cstdint>

namespace tavro {

// One keystroke as the BIOS keyboard buffer held it.
struct Keystroke {
  std::uint8_t character;  // the code page 437 byte; 0 for a key without a character
  std::uint8_t scan_code;  // the PC scan code of the key; what counts when character is 0
  bool operator==(const Keystroke&) const = default;
};

class KeyboardHost {
 public:
  virtual ~KeyboardHost() = default;
  // True when a keystroke waits. When none does, the host may first wait for something to
  // happen in the window (a key, or a redraw it does itself), and returns at once when it
  // does; but the first false after a keystroke is taken comes at once, so that the caller
  // can do what waits for a pause in the typing.
  virtual bool KeystrokeWaiting() = 0;
  // The oldest waiting keystroke, taken out of the queue; waits for one if there is none.
  virtual Keystroke TakeKeystroke() = 0;
  // True once for each press of Ctrl-Break: asking clears the request.
  virtual bool TakeBreakRequest() = 0;
};

// True when a character can be read: the second half of an extended key, or a keystroke
// waiting. Takes nothing; with nothing waiting, the host may wait for the window's next
// event before it answers.
bool KeyPressed();
// The next character: a pending scan code first; else the next keystroke's character, or 0
// for a key without one, whose scan code is then pending. Waits for a keystroke if needed.
// After Ctrl-Break it ends the program instead: "^C" on the console and exit status 255.
std::uint8_t ReadKey();
// a..z as A..Z; every other byte unchanged.
std::uint8_t UpCase(std::uint8_t c);

// Forgets a pending scan code: a newly installed keyboard has none.
void ResetKeyboard();

}  // namespace tavro

#pragma once
// The keyboard of the editor's window: SDL2 events turned into the keystrokes the PC BIOS
// standard read returned. Keys that type a character give its code page 437 byte as the
// desktop's keyboard layout types it; keys without one give 0 and their PC scan code; Alt
// with a number typed on the keypad gives the character of that code. The window's close
// button does what Q does, Ctrl+Pause is Ctrl-Break and F11 toggles fullscreen.

#include <deque>
#include <optional>
#include <span>

#include <SDL.h>

#include "platform/keyboard.h"

namespace tavro {

// What the keyboard asks of the window it belongs to.
class WindowControl {
 public:
  virtual void ToggleFullscreen() = 0;
  // Shows the last frame again, after the desktop has uncovered or resized the window.
  virtual void Redraw() = 0;
  // The window is now on the display of this index (a Wayland output of its own size and
  // scale), as SDL said when it queued the event.
  virtual void DisplayChanged(int display) = 0;

 protected:
  ~WindowControl() = default;
};

// The translation itself, free of SDL's event queue so that it can be fed made-up events.
class KeyTranslator {
 public:
  explicit KeyTranslator(WindowControl& window) : window_(window) {}

  // Events in the order SDL queued them, any number at a time: a key-down and its text input
  // may come in one call or in two. `now` is SDL's clock from before SDL's queue was read
  // empty, so that every event still to come carries `now` or a later time.
  void Translate(std::span<const SDL_Event> events, Uint32 now);

  bool HasKeystroke() const { return !keystrokes_.empty(); }
  // The oldest keystroke, taken out of the queue; the queue must not be empty.
  Keystroke TakeKeystroke();
  bool TakeBreakRequest();
  // A key waits for its text to tell what it types: Translate is to be called again within
  // a few milliseconds, with or without new events.
  bool HoldsKey() const { return awaited_ && !awaited_->translated; }

 private:
  // A key-down whose own text input may still come.
  struct Awaited {
    SDL_KeyboardEvent key;
    // Its keystroke is queued and its own text is not to be typed; otherwise the key waits
    // for its text to tell whether Right Alt is AltGr.
    bool translated;
  };

  void Event(const SDL_Event& e);
  void Text(const SDL_TextInputEvent& text);
  // No text of the awaited key's own can come any more.
  void StopAwaiting();
  // Whether the key's text input, when it has one, is not to be typed.
  bool KeyDown(const SDL_KeyboardEvent& key, const SDL_TextInputEvent* text);
  void KeyUp(const SDL_KeyboardEvent& key);
  void Type(const char* utf8);
  void Close();

  WindowControl& window_;
  // Unlike DOS: [no-lost-keys] no typed key is lost (the BIOS kept 15), and Pause alone is
  // no key (the BIOS froze the program until the next one).
  std::deque<Keystroke> keystrokes_;
  std::optional<Awaited> awaited_;
  // The character code typed so far on the keypad with Alt held, modulo 256; none before
  // the first digit.
  std::optional<std::uint8_t> alt_code_;
  bool break_requested_ = false;
  bool close_queued_ = false;
};

class SdlKeyboard final : public KeyboardHost {
 public:
  explicit SdlKeyboard(WindowControl& window) : translator_(window) {}

  bool KeystrokeWaiting() override;
  Keystroke TakeKeystroke() override;
  bool TakeBreakRequest() override;

 private:
  // Translates what SDL has queued; with nothing queued, first waits up to wait_ms for an
  // event (SDL_WaitEventTimeout's meaning of -1: for ever).
  void Collect(int wait_ms);

  KeyTranslator translator_;
  // Whether KeystrokeWaiting has answered false since the last keystroke was taken: only
  // then does it wait for the window's next event.
  bool paused_ = false;
};

}  // namespace tavro

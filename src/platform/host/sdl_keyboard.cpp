#include "platform/host/sdl_keyboard.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/host/bios_keys.h"
#include "platform/cp437.h"
#include "platform/fatal.h"
#include "platform/utf8.h"

namespace tavro {

namespace {

// Long enough for the idle editor's polling to leave the processor alone, short enough for
// KeyPressed to stay a question that is answered at once. A key wakes SDL's wait at once.
constexpr int kIdleMilliseconds = 5;

// Closing the window types the quit command's key: Q, as the BIOS delivered Shift+Q.
constexpr Keystroke kQuitKey{0x51, 0x10};

// The keystroke the BIOS left in its buffer for Ctrl-Break.
constexpr Keystroke kBreakKey{0x00, 0x00};

// A key whose plain press types a printable character types what the keyboard layout puts
// on it; that comes as text input, not from the table.
bool TypesText(const BiosKey& key) {
  const std::uint8_t plain = key.none ? static_cast<std::uint8_t>(*key.none & 0xFF) : 0;
  return plain >= 0x20 && plain < 0x7F;
}

bool IsKeypad(SDL_Scancode s) { return s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_PERIOD; }

// Right Alt is AltGr, the third-level shift, on layouts such as the French one: there it
// types another character than the key's own (AltGr+0 is "@"), and that character counts.
// Where it types the key's own character it is an Alt key like the left one.
bool IsAltGr(const SDL_Keysym& k, const SDL_TextInputEvent* text) {
  if ((k.mod & KMOD_RALT) == 0 || (k.mod & KMOD_LALT) != 0 || text == nullptr) return false;
  const std::vector<char32_t> typed = DecodeUtf8(text->text);
  const auto own = static_cast<char32_t>(k.sym);
  const char32_t own_upper = own >= 'a' && own <= 'z' ? own - ('a' - 'A') : own;
  return !(typed.size() == 1 && (typed[0] == own || typed[0] == own_upper));
}

Modifier HeldModifier(const SDL_Keysym& k, const SDL_TextInputEvent* text) {
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  if ((k.mod & KMOD_ALT) != 0 && !IsAltGr(k, text)) return Modifier::kAlt;
  if ((k.mod & KMOD_CTRL) != 0) return Modifier::kCtrl;
  if ((k.mod & KMOD_SHIFT) != 0) return Modifier::kShift;
  return Modifier::kNone;
}

}  // namespace

void KeyTranslator::Translate(std::span<const SDL_Event> events) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    const SDL_Event& e = events[i];
    switch (e.type) {
      case SDL_KEYDOWN: {
        const bool text_follows = i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT;
        const SDL_TextInputEvent* text = text_follows ? &events[i + 1].text : nullptr;
        if (KeyDown(e.key, text) && text_follows) ++i;
        break;
      }
      case SDL_TEXTINPUT:
        Type(e.text.text);
        break;
      case SDL_QUIT:
        Close();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Close();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          window_.Redraw();
        break;
      default:
        break;
    }
  }
}

bool KeyTranslator::KeyDown(const SDL_KeyboardEvent& key, const SDL_TextInputEvent* text) {
  const SDL_Keysym& k = key.keysym;
  if (k.scancode == SDL_SCANCODE_F11) {
    // Held down, it would flip the window back and forth.
    if (key.repeat == 0) window_.ToggleFullscreen();
    return true;
  }
  // The BIOS took Ctrl with the key at scan code 46h as Break: Pause on a 101-key keyboard,
  // and Scroll Lock, which bore the word Break on the first PC keyboards.
  if ((k.mod & KMOD_CTRL) != 0 &&
      (k.scancode == SDL_SCANCODE_PAUSE || k.scancode == SDL_SCANCODE_SCROLLLOCK)) {
    break_requested_ = true;
    keystrokes_.push_back(kBreakKey);
    return true;
  }

  Modifier held = HeldModifier(k, text);
  const bool ctrl_or_alt = held == Modifier::kCtrl || held == Modifier::kAlt;
  // Ctrl and Alt go with the letter the layout puts on the key, whichever place it has.
  const bool letter = k.sym >= SDLK_a && k.sym <= SDLK_z;
  const BiosKey* row = FindBiosKey(
      ctrl_or_alt && letter ? static_cast<SDL_Scancode>(SDL_SCANCODE_A + (k.sym - SDLK_a))
                            : k.scancode);
  // A key the table lacks (punctuation, ...) types its text, and with Ctrl or Alt nothing.
  if (row == nullptr) return ctrl_or_alt;
  if (!ctrl_or_alt && TypesText(*row)) return false;
  // NumLock turns the keypad's Shift column into its plain one and back.
  if (IsKeypad(row->scancode) && (k.mod & KMOD_NUM) != 0) {
    if (held == Modifier::kNone) {
      held = Modifier::kShift;
    } else if (held == Modifier::kShift) {
      held = Modifier::kNone;
    }
  }
  if (const BiosWord word = row->With(held)) {
    keystrokes_.push_back(
        {static_cast<std::uint8_t>(*word & 0xFF), static_cast<std::uint8_t>(*word >> 8)});
  }
  return true;
}

// Unlike DOS: [layout] typed characters follow the desktop's keyboard layout; those the code
// page lacks are dropped.
void KeyTranslator::Type(const char* utf8) {
  for (const char32_t c : DecodeUtf8(utf8)) {
    if (const auto byte = UnicodeToCp437(c)) keystrokes_.push_back({*byte, 0});
  }
}

// Unlike DOS: [close] closing the window types Q. The close button and the desktop's request
// to close both come for one close.
void KeyTranslator::Close() {
  if (close_queued_) return;
  close_queued_ = true;
  keystrokes_.push_back(kQuitKey);
}

Keystroke KeyTranslator::TakeKeystroke() {
  const Keystroke k = keystrokes_.front();
  keystrokes_.pop_front();
  return k;
}

bool KeyTranslator::TakeBreakRequest() {
  const bool requested = break_requested_;
  break_requested_ = false;
  return requested;
}

// Unlike DOS: [idle] with no key waiting, wait a little for one instead of polling at full
// speed.
bool SdlKeyboard::KeystrokeWaiting() {
  Collect(translator_.HasKeystroke() ? 0 : kIdleMilliseconds);
  return translator_.HasKeystroke();
}

Keystroke SdlKeyboard::TakeKeystroke() {
  Collect(0);
  while (!translator_.HasKeystroke()) Collect(-1);
  return translator_.TakeKeystroke();
}

bool SdlKeyboard::TakeBreakRequest() { return translator_.TakeBreakRequest(); }

void SdlKeyboard::Collect(int wait_ms) {
  std::vector<SDL_Event> events(1);
  if (SDL_PollEvent(&events[0]) == 0) {
    if (wait_ms == 0) return;
    if (SDL_WaitEventTimeout(&events[0], wait_ms) == 0) {
      if (wait_ms > 0) return;  // the time is up
      std::fprintf(stderr, "tavro: cannot read the keyboard: %s\n", SDL_GetError());
      RunError(kErrorNoDisplay);
    }
  }
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) events.push_back(e);
  translator_.Translate(events);
}

}  // namespace tavro

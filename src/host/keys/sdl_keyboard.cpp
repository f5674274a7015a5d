#include "host/keys/sdl_keyboard.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "host/keys/bios_keys.h"
#include "host/keys/key_text.h"
#include "host/sdl_display.h"
#include "platform/cp437.h"
#include "platform/fatal.h"
#include "platform/utf8.h"

namespace tavro {

namespace {

// The longest wait for an event while no key is pressed. Any event ends it at once; the
// limit only lets SDL's own periodic work (keeping the screen saver away) run now and then
// in a long pause.
constexpr int kIdleMilliseconds = 10000;

// How soon a key held back for its text is looked at again, whether or not more comes.
constexpr int kSettleMilliseconds = 5;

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

std::optional<int> KeypadDigit(SDL_Scancode s) {
  if (s == SDL_SCANCODE_KP_0) return 0;
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return s - SDL_SCANCODE_KP_1 + 1;
  return std::nullopt;
}

// Shift, Ctrl, Alt and the locks change what other keys do and are no keys of their own.
bool IsModifierKey(SDL_Scancode s) {
  return (s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI) || s == SDL_SCANCODE_MODE ||
         s == SDL_SCANCODE_CAPSLOCK || s == SDL_SCANCODE_NUMLOCKCLEAR ||
         s == SDL_SCANCODE_SCROLLLOCK;
}

// Right Alt is AltGr, the third-level shift, on layouts such as the French one: there it
// types another character than the key's own (AltGr+0 is "@"), and that character counts.
// Where it types the key's own character it is an Alt key like the left one.
bool IsAltGr(const SDL_Keysym& k, const SDL_TextInputEvent* text) {
  if ((k.mod & KMOD_RALT) == 0 || (k.mod & KMOD_LALT) != 0 || text == nullptr) return false;
  if (OnKeypad(k.scancode)) return !IsOwnText(k, text->text);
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

void KeyTranslator::Translate(std::span<const SDL_Event> events, Uint32 now) {
  for (const SDL_Event& e : events) Event(e);
  // A text still to come carries `now` or later: too late to be the awaited key's.
  if (awaited_ && !TextMayFollow(awaited_->key, now)) StopAwaiting();
}

void KeyTranslator::Event(const SDL_Event& e) {
  if (e.type == SDL_TEXTINPUT) {
    Text(e.text);
    return;
  }
  // Nothing comes between a key-down and its own text.
  StopAwaiting();
  switch (e.type) {
    case SDL_KEYDOWN:
      if ((e.key.keysym.mod & KMOD_RALT) != 0 && TypesCharacters(e.key.keysym)) {
        // AltGr or Alt, as the key's text will tell.
        awaited_ = Awaited{e.key, false};
      } else if (KeyDown(e.key, nullptr) && TypesCharacters(e.key.keysym)) {
        // The keystroke stands for the key's own text, which may come in a later poll.
        awaited_ = Awaited{e.key, true};
      }
      break;
    case SDL_KEYUP: KeyUp(e.key); break;
    case SDL_QUIT: Close(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) Close();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        window_.Redraw();
      if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) window_.DisplayChanged(e.window.data1);
      break;
    default: break;
  }
}

void KeyTranslator::Text(const SDL_TextInputEvent& text) {
  if (!awaited_ || !IsBehind(awaited_->key, text)) {
    StopAwaiting();
  } else {
    const Awaited awaited = *awaited_;
    awaited_.reset();
    if (!awaited.translated) {
      if (!KeyDown(awaited.key, &text)) Type(text.text);
      return;
    }
    if (IsOwnText(awaited.key.keysym, text.text)) return;
  }
  // Not the key's own: an input method's, finished by that key. It is typed after the key's
  // keystroke, in the order the two came.
  Type(text.text);
}

void KeyTranslator::StopAwaiting() {
  if (!awaited_) return;
  const Awaited awaited = *awaited_;
  awaited_.reset();
  if (!awaited.translated) KeyDown(awaited.key, nullptr);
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
  // With Alt held, the keypad's digits make up a character code, typed when Alt is let go;
  // any other key starts the number again.
  if (const auto digit = KeypadDigit(k.scancode); digit && held == Modifier::kAlt) {
    alt_code_ = static_cast<std::uint8_t>(alt_code_.value_or(0) * 10 + *digit);
    return true;
  }
  if (!IsModifierKey(k.scancode)) alt_code_.reset();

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

// The character code typed on the keypad goes when the last Alt key is let go.
void KeyTranslator::KeyUp(const SDL_KeyboardEvent& key) {
  const SDL_Scancode s = key.keysym.scancode;
  if (!alt_code_ || (s != SDL_SCANCODE_LALT && s != SDL_SCANCODE_RALT) ||
      (key.keysym.mod & KMOD_ALT) != 0)
    return;
  const std::uint8_t code = *alt_code_;
  alt_code_.reset();
  // The BIOS kept 0 for "no number": a number that comes to 0 modulo 256 types nothing.
  if (code != 0) keystrokes_.push_back({code, 0});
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

// Unlike DOS: [idle] with no key waiting, sleep until the window's next event instead of
// answering at once; the only caller would ask again straight away until a key came.
bool SdlKeyboard::KeystrokeWaiting() {
  Collect(translator_.HasKeystroke() || !paused_ ? 0 : kIdleMilliseconds);
  paused_ = !translator_.HasKeystroke();
  return !paused_;
}

Keystroke SdlKeyboard::TakeKeystroke() {
  Collect(0);
  while (!translator_.HasKeystroke()) Collect(-1);
  paused_ = false;
  return translator_.TakeKeystroke();
}

bool SdlKeyboard::TakeBreakRequest() { return translator_.TakeBreakRequest(); }

void SdlKeyboard::Collect(int wait_ms) {
  // Whatever SDL has not handed over by the end carries this time or a later one.
  const Uint32 now = SDL_GetTicks();
  // A key held back for its text is settled within milliseconds, whether or not more comes.
  if (translator_.HoldsKey() && (wait_ms < 0 || wait_ms > kSettleMilliseconds))
    wait_ms = kSettleMilliseconds;
  std::vector<SDL_Event> events;
  // Each event as it is taken: the X event an SDL_SYSWMEVENT points to is SDL's to reuse at
  // the next poll.
  const auto keep = [&](const SDL_Event& e) {
    // A compositor that went away comes as a request to quit: not the user's Q.
    if (e.type == SDL_QUIT) EndIfDisplayLost();
    if (e.type != SDL_SYSWMEVENT) {
      events.push_back(e);
    } else if (IsWindowDestroyed(e)) {
      // A window another client destroyed ends the editor as one the user closed. Other X
      // events say nothing the translator needs, and must not come between a key and its text.
      SDL_Event closed{};
      closed.type = SDL_WINDOWEVENT;
      closed.window.event = SDL_WINDOWEVENT_CLOSE;
      events.push_back(closed);
    }
  };
  SDL_Event e;
  if (SDL_PollEvent(&e) != 0 || (wait_ms != 0 && SDL_WaitEventTimeout(&e, wait_ms) != 0)) {
    keep(e);
    while (SDL_PollEvent(&e) != 0) keep(e);
  } else if (wait_ms < 0) {
    EndIfDisplayLost();
    std::fprintf(stderr, "tavro: cannot read the keyboard: %s\n", SDL_GetError());
    RunError(kErrorNoDisplay);
  }
  translator_.Translate(events, now);
}

}  // namespace tavro

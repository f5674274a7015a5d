#include "host/keys/key_text.h"

#include <vector>

#include "platform/utf8.h"

namespace tavro {

namespace {

// The longest a key's own text is stamped behind its key-down: SDL stamps the two within
// the same call, a millisecond apart at most unless the host stalls right there.
constexpr Sint32 kOwnTextMilliseconds = 10;

Sint32 MillisecondsBetween(Uint32 from, Uint32 to) { return static_cast<Sint32>(to - from); }

}  // namespace

bool OnKeypad(SDL_Scancode s) { return s >= SDL_SCANCODE_KP_DIVIDE && s <= SDL_SCANCODE_KP_PERIOD; }

bool TypesCharacters(const SDL_Keysym& k) {
  const bool character = (k.sym & SDLK_SCANCODE_MASK) == 0 && k.sym >= 0x20 && k.sym != 0x7F;
  return character || OnKeypad(k.scancode);
}

bool IsOwnText(const SDL_Keysym& k, const char* utf8) {
  const std::vector<char32_t> typed = DecodeUtf8(utf8);
  if (typed.size() != 1) return false;
  const char32_t c = typed[0];
  if (k.sym >= SDLK_a && k.sym <= SDLK_z) {
    const auto letter = static_cast<char32_t>(k.sym);
    return c == letter || c == letter - ('a' - 'A');
  }
  if (OnKeypad(k.scancode)) return c > 0x20 && c < 0x7F;
  return TypesCharacters(k);
}

bool IsBehind(const SDL_KeyboardEvent& key, const SDL_TextInputEvent& text) {
  const Sint32 after = MillisecondsBetween(key.timestamp, text.timestamp);
  return text.windowID == key.windowID && after >= 0 && after <= kOwnTextMilliseconds;
}

bool TextMayFollow(const SDL_KeyboardEvent& key, Uint32 now) {
  return MillisecondsBetween(key.timestamp, now) <= kOwnTextMilliseconds;
}

}  // namespace tavro

#pragma once
// What the PC BIOS standard keyboard read (INT 16h, function 00h) returned for each key of a
// US 101-key keyboard, with no modifier, Shift, Ctrl or Alt held (NumLock and CapsLock off).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <SDL_scancode.h>

namespace tavro {

// The BIOS keystroke word: the scan code (AH) in the high byte, the character (AL) in the low.
using BiosWord = std::optional<std::uint16_t>;
// The read returns nothing for this combination: no keystroke at all.
inline constexpr BiosWord kNothing = std::nullopt;

enum class Modifier { kNone, kShift, kCtrl, kAlt };

struct BiosKey {
  SDL_Scancode scancode;  // where SDL reports the key, by its place on the keyboard
  std::string_view name;  // the key's name in the published table
  BiosWord none, shift, ctrl, alt;

  BiosWord With(Modifier m) const;
};

std::span<const BiosKey> BiosKeys();
// The row of the key at this place, or nullptr for a key the table does not have.
const BiosKey* FindBiosKey(SDL_Scancode scancode);

}  // namespace tavro

#pragma once
// Code page 437, the PC's character set: the console's bytes shown as Unicode, and typed
// Unicode characters turned back into the bytes the keyboard delivered.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// The Unicode character code page 437 shows for byte b (bytes below 80h are ASCII).
char32_t Cp437ToUnicode(std::uint8_t b);
// The byte that shows c, or nothing when code page 437 has no such character.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);
// The bytes as UTF-8 text.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace tavro

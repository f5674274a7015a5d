/*
 * Converts between UTF-8 bytes and code points. Both decoding loops ask FrontUtf8Char about the
 * front of what is left, then drop that character, or a single byte when there is none. So they
 * end on any input and pick up again at the next well-formed character.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace tavro {

std::optional<Utf8Char> FrontUtf8Char(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // by length: no overlong forms
  const auto lead = static_cast<std::uint8_t>(text[0]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x06 ? 2
                             : (lead >> 4) == 0x0E ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  // A character cut short by the end of text counts as none, which also keeps text[k] below within
  // bounds.
  if (length == 0 || length > text.size()) return std::nullopt;
  // The mask strips the length bits from the lead byte: for E2 82 AC it is 0x0F, leaving 2, and
  // the loop then makes 0x82 and 0x20AC.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return Utf8Char{c, length};
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  while (!text.empty()) {
    const auto c = FrontUtf8Char(text);
    if (c) out.push_back(c->code);
    text.remove_prefix(c ? c->length : 1);
  }
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  while (!text.empty()) {
    const auto c = FrontUtf8Char(text);
    if (c) {
      valid += text.substr(0, c->length);
    } else {
      // One mark for each byte passed over: a lone E2 82 gives two.
      valid += "\xEF\xBF\xBD";
    }
    text.remove_prefix(c ? c->length : 1);
  }
  return valid;
}

// The caller must pass a valid code point, since surrogates and values past U+10FFFF are not
// checked for.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tavro

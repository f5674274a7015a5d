#include "platform/shown_text.h"

#include "platform/utf8.h"

namespace tavro {

namespace {

bool Printable(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
  // The marks and embeddings, overrides and isolates that reorder what follows them.
  if (c == 0x061C || c == 0x200E || c == 0x200F) return false;
  if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return false;
  return true;
}

}  // namespace

std::string ShownText(std::string_view text, std::size_t max_characters) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  std::size_t characters = 0;
  while (!text.empty()) {
    if (characters == max_characters) return shown + "...";
    const auto c = FrontUtf8Char(text);
    if (c && Printable(c->code)) {
      shown.append(text.substr(0, c->length));
      text.remove_prefix(c->length);
    } else {
      // A character not shown is written byte by byte, as is a byte of no character.
      const std::size_t bytes = c ? c->length : 1;
      for (std::size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        shown += {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
      }
      text.remove_prefix(bytes);
    }
    ++characters;
  }
  return shown;
}

}  // namespace tavro

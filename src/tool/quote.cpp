/*
 * Makes text printable on one line by writing control characters and bytes that are not UTF-8 as
 * \x escapes, optionally cut after a number of characters.
 */
#include "tool/quote.h"

#include "platform/utf8.h"

namespace tavro::level_tool {

namespace {

std::string ShownUpTo(std::string_view text, std::size_t limit) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  std::size_t characters = 0;
  while (!text.empty()) {
    // Tested only while text remains, so a text of exactly the limit gets no dots.
    if (characters == limit) return shown + "...";
    const auto c = FrontUtf8Char(text);
    // Besides ASCII controls and DEL this rejects U+0080 to U+009F: U+0085, stored as C2 85, is
    // shown as \xc2\x85.
    if (c && c->code >= 0x20 && c->code != 0x7F && !(c->code >= 0x80 && c->code < 0xA0)) {
      shown.append(text.substr(0, c->length));
      text.remove_prefix(c->length);
    } else {
      // A control character of any length is shown byte by byte, as is a byte of no character.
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

}  // namespace

std::string Shown(std::string_view text) { return ShownUpTo(text, kQuotedCharacters); }

// The limit npos is a count no text reaches, so nothing is cut.
std::string ShownWhole(std::string_view text) { return ShownUpTo(text, std::string::npos); }

std::string Quoted(std::string_view text) { return "\"" + Shown(text) + "\""; }

}  // namespace tavro::level_tool

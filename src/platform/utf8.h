#pragma once
// UTF-8, the host's text: taking characters apart, and putting them together.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

struct Utf8Char {
  char32_t code;
  std::size_t length;  // in bytes
};

// The well-formed character at the front of text (no overlong form, no surrogate, nothing
// past U+10FFFF), or nothing when the bytes there are none.
std::optional<Utf8Char> FrontUtf8Char(std::string_view text);
// The characters of text; bytes that are no well-formed character are passed over.
std::vector<char32_t> DecodeUtf8(std::string_view text);
// text with each byte that is no part of a well-formed character shown as U+FFFD.
std::string ValidUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace tavro

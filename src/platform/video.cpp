#include "platform/video.h"

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tavro {

namespace {

// The window's title is UTF-8 text, but a level's name is whatever bytes the command line
// gave: each byte that is not part of a well-formed UTF-8 character shows as U+FFFD.
std::string ValidUtf8(std::string_view text) {
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // by length: no overlong forms
  std::string valid;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x06 ? 2
                               : (lead >> 4) == 0x0E ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    char32_t c = lead & (0x7F >> length);
    bool ok = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    ok = ok && c >= kLeast[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (ok) {
      valid += text.substr(i, length);
      i += length;
    } else {
      valid += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return valid;
}

}  // namespace

void SetGraphicsMode(std::string_view level_name) {
  InstalledPlatform().video->OpenWindow(ValidUtf8("Tavro - " + std::string(level_name)));
}

void SetTextMode() { InstalledPlatform().video->CloseWindow(); }

void PresentFrame(const std::uint8_t* frame) { InstalledPlatform().video->Present(frame); }

void SetWindowCaption(std::string_view text) {
  InstalledPlatform().video->SetTitle(ValidUtf8(text));
}

}  // namespace tavro

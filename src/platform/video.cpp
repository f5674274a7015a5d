#include "platform/video.h"

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/utf8.h"

namespace tavro {

// Unlike DOS: [title-utf8] a level's name is whatever bytes the command line gave, but the
// window's title is UTF-8 text: a byte that is no part of a well-formed character shows as
// U+FFFD.
void SetGraphicsMode(std::string_view level_name) {
  InstalledPlatform().video->OpenWindow(ValidUtf8("Tavro - " + std::string(level_name)));
}

void SetTextMode() { InstalledPlatform().video->CloseWindow(); }

void PresentFrame(const std::uint8_t* frame) { InstalledPlatform().video->Present(frame); }

void SetWindowCaption(std::string_view text) {
  InstalledPlatform().video->SetTitle(ValidUtf8(text));
}

}  // namespace tavro

#include "platform/video.h"

#include <string>

#include "platform/platform.h"

namespace tavro {

void SetGraphicsMode(std::string_view level_name) {
  InstalledPlatform().video->OpenWindow("Tavro - " + std::string(level_name));
}

void SetTextMode() { InstalledPlatform().video->CloseWindow(); }

void PresentFrame(const std::uint8_t* frame) { InstalledPlatform().video->Present(frame); }

void SetWindowCaption(std::string_view text) { InstalledPlatform().video->SetTitle(text); }

}  // namespace tavro

#pragma once
// The editor's window, drawn with SDL2.

#include "platform/video.h"

struct SDL_Window;
struct SDL_Renderer;

namespace tavro {

class SdlVideo final : public VideoHost {
 public:
  void OpenWindow(std::string_view title) override;
  void CloseWindow() override;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace tavro

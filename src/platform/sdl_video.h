/*
 * One object is both the VideoHost and the WindowControl, so calls through either interface act on
 * the same window and renderer.
 */
#pragma once
// The editor's window, drawn with SDL2.

#include "platform/sdl_keyboard.h"
#include "platform/video.h"

struct SDL_Window;
struct SDL_Renderer;

namespace tavro {

class SdlVideo final : public VideoHost, public WindowControl {
 public:
  void OpenWindow(std::string_view title) override;
  void CloseWindow() override;
  void ToggleFullscreen() override;
  void Redraw() override;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace tavro

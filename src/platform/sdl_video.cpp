#include "platform/sdl_video.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <SDL.h>

#include "platform/checked.h"
#include "platform/fatal.h"

namespace tavro {

namespace {

// SDL failing where the program cannot go on: say what SDL reported, then the fatal error.
[[noreturn]] void SdlFailed(const char* what, Where where = Where::current()) {
  std::fprintf(stderr, "tavro: %s: %s\n", what, SDL_GetError());
  RunError(kErrorNoDisplay, where);
}

// The original picture is 320 x 200 on a 4:3 screen: the window is the largest whole
// multiple of 320 x 240 that fits the desktop.
SDL_Point WindowSize() {
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int scale = std::max(1, std::min(usable.w / 320, usable.h / 240));
  return {320 * scale, 240 * scale};
}

}  // namespace

void SdlVideo::OpenWindow(std::string_view title) {
  // The program handles its own signals (host_platform.cpp).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) SdlFailed("cannot start the display");
  const SDL_Point size = WindowSize();
  window_ = SDL_CreateWindow(std::string(title).c_str(), SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, size.x, size.y, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) SdlFailed("cannot open the window");
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) SdlFailed("cannot draw in the window");
  if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer_) != 0)
    SdlFailed("cannot draw in the window");
  SDL_RenderPresent(renderer_);
}

// Fullscreen at the desktop's own resolution: no change of video mode, which would make the
// other programs on the desktop jump about.
void SdlVideo::ToggleFullscreen() {
  if (window_ == nullptr) return;
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    std::fprintf(stderr, "tavro: cannot switch to or from fullscreen: %s\n", SDL_GetError());
}

// Nothing is drawn before the first frame: the window is shown black again.
void SdlVideo::Redraw() {
  if (renderer_ == nullptr) return;
  if (SDL_RenderClear(renderer_) != 0) SdlFailed("cannot draw in the window");
  SDL_RenderPresent(renderer_);
}

void SdlVideo::CloseWindow() {
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
}

}  // namespace tavro

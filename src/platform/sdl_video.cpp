#include "platform/sdl_video.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <SDL.h>

#include "platform/checked.h"
#include "platform/fatal.h"
#include "platform/letterbox.h"
#include "platform/palette.h"
#include "platform/scale.h"

namespace tavro {

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;

// The picture goes to the window a band of rows at a time, through a texture of one band:
// SDL's own scaling of a 320 x 200 texture works out every target pixel on its own, several
// times slower than NearestScale, which copies each row that repeats the one above; and a
// texture of the whole picture would take as much memory again as the window's buffer.
constexpr int kBandRows = 32;

// SDL failing where the program cannot go on: say what SDL reported, then the fatal error.
[[noreturn]] void SdlFailed(const char* what, Where where = Where::current()) {
  std::fprintf(stderr, "tavro: %s: %s\n", what, SDL_GetError());
  RunError(kErrorNoDisplay, where);
}

// A hint is only a preference: SDL_SetHint refuses when the user's environment has set the
// same variable, and the user's choice wins.
void Prefer(const char* hint, const char* value) { SDL_SetHint(hint, value); }

// The original picture is 320 x 200 on a 4:3 screen: the window is the largest whole
// multiple of 320 x 240 that fits the desktop, so each frame pixel is a whole number of
// screen pixels wide.
SDL_Point WindowSize() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0)
    SdlFailed("cannot measure the desktop");
  const int scale = std::max(1, std::min(usable.w / 320, usable.h / 240));
  return {320 * scale, 240 * scale};
}

}  // namespace

void SdlVideo::OpenWindow(std::string_view title) {
  // The program handles its own signals (host_platform.cpp).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL's own software renderer starts faster and needs far less memory than one on
  // OpenGL; when it cannot be had, SDL_CreateRenderer goes on to the other renderers.
  Prefer(SDL_HINT_RENDER_DRIVER, "software");
  Prefer(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Crisp pixels, and a frame shown the moment it is presented.
  Prefer(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  Prefer(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) SdlFailed("cannot start the display");
  const SDL_Point size = WindowSize();
  window_ = SDL_CreateWindow(std::string(title).c_str(), SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, size.x, size.y, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) SdlFailed("cannot open the window");
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) SdlFailed("cannot draw in the window");
  // The software renderer waits for the display by default, whatever the hint says.
  if (SDL_RenderSetVSync(renderer_, 0) != 0) SdlFailed("cannot draw in the window");
  // The palette's ARGB8888 pixels are XRGB8888 pixels too. In the window's own format the
  // picture goes to the window by plain copies of rows instead of a conversion of each pixel.
  texture_format_ = SDL_GetWindowPixelFormat(window_) == SDL_PIXELFORMAT_RGB888
                        ? SDL_PIXELFORMAT_RGB888
                        : SDL_PIXELFORMAT_ARGB8888;
  if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) != 0)
    SdlFailed("cannot draw in the window");
  Redraw();
}

void SdlVideo::CloseWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  texture_w_ = 0;
  texture_h_ = 0;
  renderer_ = nullptr;
  window_ = nullptr;
  has_frame_ = false;
  // SDL stays up until the process ends, as it does after a fatal error. On X11, SDL wakes
  // its own wait for events with a message to the window over a second connection to the
  // server; a busy server may handle the last such message only after the window is gone,
  // and SDL_Quit, closing that connection, would read the error and Xlib would end the
  // program with status 1 instead of the farewell.
}

void SdlVideo::Present(const std::uint8_t* frame) {
  ToArgb8888(frame, kFrameWidth, kFrameHeight, pixels_.data(), kFrameWidth * 4);
  has_frame_ = true;
  Redraw();
}

void SdlVideo::SetTitle(std::string_view title) {
  SDL_SetWindowTitle(window_, std::string(title).c_str());
}

void SdlVideo::ToggleFullscreen() {
  const Uint32 desktop = SDL_WINDOW_FULLSCREEN_DESKTOP;
  const bool full = (SDL_GetWindowFlags(window_) & desktop) == desktop;
  if (!full) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
  // The window still works as it was, so this is no reason to end the editor and lose
  // the level being edited.
  if (SDL_SetWindowFullscreen(window_, full ? 0 : desktop) != 0) {
    std::fprintf(stderr, "tavro: cannot switch full screen %s: %s\n", full ? "off" : "on",
                 SDL_GetError());
    return;
  }
  // Without a window manager nothing gives the window its old size back.
  if (full) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
  Redraw();
}

void SdlVideo::FitTexture(int w, int h) {
  if (texture_ != nullptr && texture_w_ == w && texture_h_ == h) return;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (texture_ == nullptr) SdlFailed("cannot draw in the window");
  // Every pixel is opaque: copied, not blended.
  if (SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0)
    SdlFailed("cannot draw in the window");
  texture_w_ = w;
  texture_h_ = h;
}

void SdlVideo::Redraw() {
  if (!has_frame_) {
    if (SDL_RenderClear(renderer_) != 0) SdlFailed("cannot draw in the window");
    SDL_RenderPresent(renderer_);
    return;
  }
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SdlFailed("cannot draw in the window");
  const PictureRect r = FitFourByThree(w, h);
  // The picture covers all of the window but the black bars beside it or above and below
  // it; only those are filled, not the whole window first.
  const SDL_Rect bars[] = {
      {0, 0, r.x, h},                        // left
      {r.x + r.w, 0, w - r.x - r.w, h},      // right
      {r.x, 0, r.w, r.y},                    // top
      {r.x, r.y + r.h, r.w, h - r.y - r.h},  // bottom
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0 && SDL_RenderFillRect(renderer_, &bar) != 0)
      SdlFailed("cannot draw in the window");
  }
  // The whole picture is drawn into the window's buffer band by band; the window shows none
  // of it before the present below.
  if (r.w > 0 && r.h > 0) {
    FitTexture(r.w, std::min(kBandRows, r.h));
    const NearestScale scale(kFrameWidth, kFrameHeight, r.w, r.h);
    for (int first = 0; first < r.h; first += texture_h_) {
      const SDL_Rect band{0, 0, r.w, std::min(texture_h_, r.h - first)};
      void* rows = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, &band, &rows, &pitch) != 0)
        SdlFailed("cannot draw in the window");
      scale.Rows(pixels_.data(), first, band.h, static_cast<std::uint8_t*>(rows), pitch);
      SDL_UnlockTexture(texture_);
      const SDL_Rect to{r.x, r.y + first, band.w, band.h};
      if (SDL_RenderCopy(renderer_, texture_, &band, &to) != 0)
        SdlFailed("cannot draw in the window");
    }
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace tavro

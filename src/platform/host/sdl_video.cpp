#include "platform/host/sdl_video.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include <SDL.h>

#include "platform/checked.h"
#include "platform/fatal.h"
#include "platform/host/letterbox.h"
#include "platform/host/palette.h"
#include "platform/host/scale.h"
#include "platform/host/sdl_display.h"

namespace tavro {

namespace {

// Where the window's pixels are not 32-bit RGB, the picture goes to the window a band of rows
// at a time, converted by SDL; a band of the whole picture would take as much memory again
// as the window's buffer.
constexpr int kBandRows = 32;

// Unlike DOS: [no-display] there may be no display at all. SDL failing where the program
// cannot go on: say what SDL reported, then fatal error 240.
[[noreturn]] void SdlFailed(const char* what, Where where = Where::current()) {
  std::fprintf(stderr, "tavro: %s: %s\n", what, SDL_GetError());
  RunError(kErrorNoDisplay, where);
}

// A hint is only a preference: SDL_SetHint refuses when the user's environment has set the
// same variable, and the user's choice wins.
void Prefer(const char* hint, const char* value) { SDL_SetHint(hint, value); }

// Unlike DOS: [picture] the 320 x 200 picture keeps the 4:3 shape of the screen it was made
// for, in a window: the window is the largest whole multiple of 320 x 240 that fits the
// desktop, so each frame pixel is a whole number of screen pixels wide.
SDL_Point WindowSize() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0)
    SdlFailed("cannot measure the desktop");
  const int scale = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kShownHeight));
  return {kScreenWidth * scale, kShownHeight * scale};
}

}  // namespace

void SdlVideo::OpenWindow(std::string_view title) {
  // The program handles its own signals (host_platform.cpp).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The picture is drawn straight into the window's own buffer, which the X server reads
  // from shared memory: no renderer, no texture, no copy of the picture in between, and a
  // frame shown the moment it is drawn, never waiting for the display. SDL would otherwise
  // keep that buffer as a texture of an OpenGL renderer where it can.
  Prefer(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  StartDisplay();
  const SDL_Point size = WindowSize();
  window_ = SDL_CreateWindow(std::string(title).c_str(), SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, size.x, size.y, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) SdlFailed("cannot open the window");
  Redraw();
}

void SdlVideo::CloseWindow() {
  if (band_ != nullptr) SDL_FreeSurface(band_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  band_ = nullptr;
  window_ = nullptr;
  has_frame_ = false;
  // Unlike DOS: [window] text mode closes the window and leaves the terminal as it is, and
  // SDL stays up until the process ends, as it does after a fatal error. On X11, SDL wakes
  // its own wait for events with a message to the window over a second connection to the
  // server; a busy server may handle the last such message only after the window is gone,
  // and SDL_Quit, closing that connection, would read the error and Xlib would end the
  // program with status 1 instead of the farewell.
}

void SdlVideo::Present(const std::uint8_t* frame) {
  ToArgb8888(frame, kScreenWidth, kScreenHeight, pixels_.data(), kScreenWidth * 4);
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
  // Unlike DOS: [fullscreen] the window still works as it was, so this is no reason to end
  // the editor and lose the level being edited.
  if (SDL_SetWindowFullscreen(window_, full ? 0 : desktop) != 0) {
    std::fprintf(stderr, "tavro: cannot switch full screen %s: %s\n", full ? "off" : "on",
                 SDL_GetError());
    return;
  }
  // Without a window manager nothing gives the window its old size back.
  if (full) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
  Redraw();
}

void SdlVideo::FitBand(int w, int h) {
  if (band_ != nullptr && band_->w == w && band_->h == h) return;
  if (band_ != nullptr) SDL_FreeSurface(band_);
  band_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (band_ == nullptr) SdlFailed("cannot draw in the window");
  // Every pixel is opaque: copied, not blended.
  if (SDL_SetSurfaceBlendMode(band_, SDL_BLENDMODE_NONE) != 0)
    SdlFailed("cannot draw in the window");
}

// The last frame, scaled to w x h, into `surface` at x, y.
void SdlVideo::DrawPicture(SDL_Surface* surface, int x, int y, int w, int h) {
  const NearestScale scale(kScreenWidth, kScreenHeight, w, h);
  // The palette's ARGB8888 pixels are XRGB8888 pixels too.
  const std::uint32_t format = surface->format->format;
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    auto* rows = static_cast<std::uint8_t*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(y) * surface->pitch + std::ptrdiff_t{4} * x;
    scale.Rows(pixels_.data(), 0, h, rows, surface->pitch);
    return;
  }
  FitBand(w, std::min(kBandRows, h));
  for (int first = 0; first < h; first += band_->h) {
    SDL_Rect band{0, 0, w, std::min(band_->h, h - first)};
    scale.Rows(pixels_.data(), first, band.h, static_cast<std::uint8_t*>(band_->pixels),
               band_->pitch);
    SDL_Rect to{x, y + first, band.w, band.h};
    if (SDL_BlitSurface(band_, &band, surface, &to) != 0) SdlFailed("cannot draw in the window");
  }
}

void SdlVideo::Redraw() {
  // A new buffer after each change of the window's size.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) SdlFailed("cannot draw in the window");
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const int w = surface->w;
  const int h = surface->h;
  if (!has_frame_) {
    if (SDL_FillRect(surface, nullptr, black) != 0) SdlFailed("cannot draw in the window");
  } else {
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
      if (bar.w > 0 && bar.h > 0 && SDL_FillRect(surface, &bar, black) != 0)
        SdlFailed("cannot draw in the window");
    }
    if (r.w > 0 && r.h > 0) DrawPicture(surface, r.x, r.y, r.w, r.h);
  }
  // The window shows none of the new picture before this, and all of it after.
  if (SDL_UpdateWindowSurface(window_) != 0) SdlFailed("cannot draw in the window");
}

}  // namespace tavro

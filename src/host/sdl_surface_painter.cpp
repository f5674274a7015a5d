#include "host/sdl_surface_painter.h"

#include <algorithm>
#include <cstddef>

#include "host/letterbox.h"
#include "host/sdl_failed.h"
#include "pixels/scale.h"
#include "platform/video.h"

namespace tavro {

namespace {

// Where the window's pixels are not 32-bit RGB, the picture goes to the window a band of rows
// at a time, converted by SDL; a band of the whole picture would take as much memory again
// as the window's buffer.
constexpr int kBandRows = 32;

constexpr const char* kCannotDraw = "cannot draw in the window's own buffer";

}  // namespace

SurfacePainter::SurfacePainter(SDL_Window* window) : window_(window) {
  // SDL would otherwise keep the window's buffer as a texture of an OpenGL renderer where it
  // can. A hint is only a preference: the user's environment, when it sets the same
  // variable, wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void SurfacePainter::FitBand(int w, int h) {
  if (band_ != nullptr && band_->w == w && band_->h == h) return;
  band_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (band_ == nullptr) SdlFailed(kCannotDraw);
  // Every pixel is opaque: copied, not blended.
  if (SDL_SetSurfaceBlendMode(band_.get(), SDL_BLENDMODE_NONE) != 0) SdlFailed(kCannotDraw);
}

void SurfacePainter::DrawPicture(const std::uint32_t* picture, SDL_Surface* surface,
                                 const PictureRect& to, int top, int end) {
  const NearestScale scale(kScreenWidth, kScreenHeight, to.w, to.h);
  // The palette's ARGB8888 pixels are XRGB8888 pixels too.
  const std::uint32_t format = surface->format->format;
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    auto* rows = static_cast<std::uint8_t*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(to.y + top) * surface->pitch +
                 std::ptrdiff_t{4} * to.x;
    scale.StreamRows(picture, top, end - top, rows, surface->pitch);
    return;
  }
  FitBand(to.w, std::min(kBandRows, to.h));
  for (int first = top; first < end; first += band_->h) {
    SDL_Rect band{0, 0, to.w, std::min(band_->h, end - first)};
    scale.Rows(picture, first, band.h, static_cast<std::uint8_t*>(band_->pixels), band_->pitch);
    SDL_Rect into{to.x, to.y + first, band.w, band.h};
    if (SDL_BlitSurface(band_.get(), &band, surface, &into) != 0) SdlFailed(kCannotDraw);
  }
}

void SurfacePainter::Paint(const std::uint32_t* picture) {
  // The window owns its buffer, and makes a new one after each change of its size.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) SdlFailed(kCannotDraw);
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const int w = surface->w;
  const int h = surface->h;
  if (picture == nullptr) {
    if (SDL_FillRect(surface, nullptr, black) != 0) SdlFailed(kCannotDraw);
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
      if (bar.w > 0 && bar.h > 0 && SDL_FillRect(surface, &bar, black) != 0) SdlFailed(kCannotDraw);
    }
    if (r.w > 0 && r.h > 0) DrawPicture(picture, surface, r, 0, r.h);
  }
  pictured_ = picture != nullptr ? surface : nullptr;
  pictured_w_ = w;
  pictured_h_ = h;
  // The window shows none of the new picture before this, and all of it after.
  if (SDL_UpdateWindowSurface(window_) != 0) SdlFailed(kCannotDraw);
}

void SurfacePainter::PaintRows(const std::uint32_t* picture, int first, int count) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) SdlFailed(kCannotDraw);
  if (surface != pictured_ || surface->w != pictured_w_ || surface->h != pictured_h_) {
    Paint(picture);
    return;
  }
  const PictureRect r = FitFourByThree(surface->w, surface->h);
  const int top = NearestScale::FirstOver(first, r.h, kScreenHeight);
  const int end = NearestScale::FirstOver(first + count, r.h, kScreenHeight);
  // In a window too small to show every row, the changed ones may all be left out.
  if (r.w <= 0 || end <= top) return;
  DrawPicture(picture, surface, r, top, end);
  const SDL_Rect changed{r.x, r.y + top, r.w, end - top};
  if (SDL_UpdateWindowSurfaceRects(window_, &changed, 1) != 0) SdlFailed(kCannotDraw);
}

}  // namespace tavro

#include "host/sdl_texture_painter.h"

#include "host/letterbox.h"
#include "host/sdl_failed.h"
#include "platform/video.h"

namespace tavro {

namespace {

constexpr const char* kCannotDraw = "cannot draw in the window through a renderer";

}  // namespace

TexturePainter::TexturePainter(SDL_Window* window) {
  // No wait for the display's next refresh: a key's frame is shown as soon as it is drawn.
  renderer_.reset(SDL_CreateRenderer(window, -1, 0));
  if (renderer_ == nullptr) SdlFailed(kCannotDraw);
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight));
  if (texture_ == nullptr) SdlFailed(kCannotDraw);
  // Crisp pixels, each a whole block of the screen's, whatever the user's hints say.
  if (SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest) != 0 ||
      SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE) != 0 ||
      SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE) != 0)
    SdlFailed(kCannotDraw);
}

void TexturePainter::Paint(const std::uint32_t* picture) {
  if (picture != nullptr &&
      SDL_UpdateTexture(texture_.get(), nullptr, picture, kScreenWidth * 4) != 0)
    SdlFailed(kCannotDraw);
  Show(picture != nullptr);
}

void TexturePainter::PaintRows(const std::uint32_t* picture, int first, int count) {
  // The texture keeps the last picture: only the changed rows go to it.
  const SDL_Rect rows{0, first, kScreenWidth, count};
  if (SDL_UpdateTexture(texture_.get(), &rows, picture + first * kScreenWidth, kScreenWidth * 4) !=
      0)
    SdlFailed(kCannotDraw);
  Show(true);
}

// The window's buffer holds nothing of the last frame once shown: all of it is drawn again.
void TexturePainter::Show(bool picture) {
  // In the renderer's own pixels, which on a scaled display are not the window's.
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0) SdlFailed(kCannotDraw);
  const PictureRect r = FitFourByThree(w, h);
  // A picture that covers the whole window leaves no letterbox to clear.
  const bool covers = picture && r.w == w && r.h == h;
  if (!covers && SDL_RenderClear(renderer_.get()) != 0) SdlFailed(kCannotDraw);
  const SDL_Rect to{r.x, r.y, r.w, r.h};
  if (picture && r.w > 0 && r.h > 0 &&
      SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &to) != 0)
    SdlFailed(kCannotDraw);
  SDL_RenderPresent(renderer_.get());
}

}  // namespace tavro

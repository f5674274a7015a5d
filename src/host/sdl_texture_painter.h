#pragma once
// The picture as a texture of 320 x 200 that the window's renderer scales to the window,
// for the video drivers that give a window no buffer of its own to draw in and have no painter
// of their own (window_painter.cpp). The texture keeps
// the last picture, so that a frame that changes a few rows sends only those.

#include "host/sdl_handles.h"
#include "host/window_painter.h"

namespace tavro {

class TexturePainter final : public WindowPainter {
 public:
  explicit TexturePainter(SDL_Window* window);
  void Paint(const std::uint32_t* picture) override;
  void PaintRows(const std::uint32_t* picture, int first, int count) override;

 private:
  // The texture as it is, or black where `picture` is false, over the whole window.
  void Show(bool picture);

  RendererHandle renderer_;
  TextureHandle texture_;
};

}  // namespace tavro

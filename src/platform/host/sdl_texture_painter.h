#pragma once
// The picture as a texture of 320 x 200 that the window's renderer scales to the window,
// for displays that give a window no buffer of its own to draw in (Wayland).

#include "platform/host/sdl_handles.h"
#include "platform/host/window_painter.h"

namespace tavro {

class TexturePainter final : public WindowPainter {
 public:
  explicit TexturePainter(SDL_Window* window);
  void Paint(const std::uint32_t* picture) override;

 private:
  RendererHandle renderer_;
  TextureHandle texture_;
};

}  // namespace tavro

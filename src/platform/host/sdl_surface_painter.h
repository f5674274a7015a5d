#pragma once
// The picture drawn straight into the window's own buffer, which the X server reads from
// shared memory: no renderer, no texture, no copy of the picture in between, and a frame
// shown the moment it is drawn, never waiting for the display.

#include "platform/host/sdl_handles.h"
#include "platform/host/window_painter.h"

namespace tavro {

class SurfacePainter final : public WindowPainter {
 public:
  explicit SurfacePainter(SDL_Window* window);
  void Paint(const std::uint32_t* picture) override;

 private:
  void FitBand(int w, int h);
  void DrawPicture(const std::uint32_t* picture, SDL_Surface* surface, int x, int y, int w, int h);

  SDL_Window* window_;
  // Only where the window's pixels are not 32-bit RGB: a band of rows of the picture at the
  // size it is shown, filled and converted into the window one after the other.
  SurfaceHandle band_;
};

}  // namespace tavro

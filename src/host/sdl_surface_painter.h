#pragma once
// The picture drawn straight into the window's own buffer, which the X server reads from
// shared memory: no renderer, no texture, no copy of the picture in between, and a frame
// shown the moment it is drawn, never waiting for the display.

#include "host/letterbox.h"
#include "host/sdl_handles.h"
#include "host/window_painter.h"

namespace tavro {

class SurfacePainter final : public WindowPainter {
 public:
  explicit SurfacePainter(SDL_Window* window);
  void Paint(const std::uint32_t* picture) override;
  // Only the window's rows that show the changed rows of the picture are drawn and sent to
  // the display: the rest of the window's buffer still holds the last picture.
  void PaintRows(const std::uint32_t* picture, int first, int count) override;

 private:
  void FitBand(int w, int h);
  // Rows top .. end - 1 of the picture scaled into `to` of `surface`.
  void DrawPicture(const std::uint32_t* picture, SDL_Surface* surface, const PictureRect& to,
                   int top, int end);

  SDL_Window* window_;
  // Only where the window's pixels are not 32-bit RGB: a band of rows of the picture at the
  // size it is shown, filled and converted into the window one after the other.
  SurfaceHandle band_;
  // The window's buffer that the last Paint drew a picture into, and its size; nullptr when
  // it showed black. SDL makes a new buffer after each change of the window's size.
  SDL_Surface* pictured_ = nullptr;
  int pictured_w_ = 0;
  int pictured_h_ = 0;
};

}  // namespace tavro

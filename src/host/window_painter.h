#pragma once
// How the window shows the picture, one way for each kind of display: the 320 x 200 frame,
// scaled without smoothing into the largest 4:3 rectangle that fits the window, the rest
// black.

#include <cstdint>
#include <memory>
#include <string_view>

#include <SDL.h>

namespace tavro {

class WindowPainter {
 public:
  virtual ~WindowPainter() = default;
  // Shows `picture` (kScreenWidth x kScreenHeight ARGB8888 pixels, row by row), or black
  // where it is nullptr, over the whole window as it is now, all at once.
  virtual void Paint(const std::uint32_t* picture) = 0;
  // Shows `picture`, which differs from the picture last painted only in rows first ..
  // first + count - 1. Where the window keeps nothing of the last picture, all of it is
  // drawn again.
  virtual void PaintRows(const std::uint32_t* picture, int first, int count) {
    (void)first;
    (void)count;
    Paint(picture);
  }
};

// The painter for the window of the video driver SDL runs on, chosen by the driver's name.
std::unique_ptr<WindowPainter> PainterFor(SDL_Window* window, std::string_view driver);

}  // namespace tavro

#pragma once
// The editor's window, drawn with SDL2. The 320 x 200 frame is shown crisp (nearest-
// neighbour scaling) in the largest 4:3 rectangle that fits the window, letterboxed in
// black; the window opens black at the largest whole multiple of 320 x 240 that fits the
// desktop and can be resized or made full-screen.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/host/sdl_keyboard.h"
#include "platform/video.h"

struct SDL_Window;
struct SDL_Surface;

namespace tavro {

class SdlVideo final : public VideoHost, public WindowControl {
 public:
  void OpenWindow(std::string_view title) override;
  void CloseWindow() override;
  void Present(const std::uint8_t* frame) override;
  void SetTitle(std::string_view title) override;

  // Switches between the window and the whole desktop (the F11 key).
  void ToggleFullscreen() override;
  // Shows the last presented frame again, or black before the first one; for when the
  // window was exposed or resized.
  void Redraw() override;

  // The open window, or nullptr: for telling its events apart and for reading back what
  // it shows.
  SDL_Window* window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  // Only where the window's pixels are not 32-bit RGB: a band of rows of the picture at the
  // size it is shown, filled and converted into the window one after the other.
  SDL_Surface* band_ = nullptr;
  // The last frame presented, in the palette's colours.
  std::array<std::uint32_t, kFrameBytes> pixels_{};
  bool has_frame_ = false;
  int windowed_w_ = 0;  // the window's size before it went full-screen
  int windowed_h_ = 0;

  void FitBand(int w, int h);
  void DrawPicture(SDL_Surface* surface, int x, int y, int w, int h);
};

}  // namespace tavro

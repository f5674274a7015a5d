#pragma once
// The editor's window, drawn with SDL2. The 320 x 200 frame is shown crisp (nearest-
// neighbour scaling) in the largest 4:3 rectangle that fits the window, letterboxed in
// black; the window opens black at the largest whole multiple of 320 x 240 whose frame fits
// the desktop's work area, centred in it, and can be resized or made full-screen.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/keys/sdl_keyboard.h"
#include "host/sdl_fullscreen.h"
#include "host/sdl_handles.h"
#include "host/window_painter.h"
#include "platform/video.h"

namespace tavro {

class SdlVideo final : public VideoHost, public WindowControl {
 public:
  void OpenWindow(std::string_view title) override;
  void CloseWindow() override;
  void Present(const std::uint8_t* frame) override;
  void SetTitle(std::string_view title) override;

  // Switches between the window and the whole screen (the F11 key).
  void ToggleFullscreen() override;
  // Shows the last presented frame again, or black before the first one; for when the
  // window was exposed or resized.
  void Redraw() override;
  // Fits the window again to a Wayland output it opened on or moved to.
  void DisplayChanged(int display) override;

  // The open window, or nullptr: for telling its events apart and for reading back what
  // it shows.
  SDL_Window* window() const { return window_.get(); }

 private:
  void CreateWindow(std::string_view title);
  void FitFrameToWorkArea();
  void SetIcon();

  WindowHandle window_;
  // Draws into the window, so goes before it.
  std::unique_ptr<WindowPainter> painter_;
  // The last frame presented, as its palette indices and in the palette's colours.
  std::array<std::uint8_t, kFrameBytes> indices_{};
  std::array<std::uint32_t, kFrameBytes> pixels_{};
  bool has_frame_ = false;
  // Whether the display itself shows the window black until the first frame.
  bool server_paints_black_ = false;
  // The size the editor last gave the window, to tell it from one the user chose.
  int fitted_w_ = 0;
  int fitted_h_ = 0;
  // Whether the window was shown again to be placed on the output it opened on.
  bool placed_anew_ = false;
  FullscreenSwitch fullscreen_;
};

}  // namespace tavro

#pragma once
// F11: the window between its place on the desktop and the whole screen. Where the desktop
// itself does not make the window full-screen (an X server with no window manager, or one
// that leaves the window as it was), the window fills the screen on its own: borderless, the
// display's size, at the display's corner.

#include <SDL.h>

namespace tavro {

class FullscreenSwitch {
 public:
  // On, or back off. A switch that fails is reported in one line on standard error, and the
  // window stays as it was: no reason to end the editor and lose the level being edited.
  void Toggle(SDL_Window* window);
  // For a new window, which starts on the desktop.
  void Reset() { state_ = State::kWindowed; }

 private:
  enum class State { kWindowed, kFullscreen, kFilled };

  void TurnOn(SDL_Window* window);
  void Fill(SDL_Window* window, const SDL_Rect& display);
  void Restore(SDL_Window* window);

  State state_ = State::kWindowed;
  SDL_Rect windowed_{};  // the window's place and size before it went full-screen
};

}  // namespace tavro

#pragma once
// F11: the window between its place on the desktop and the whole of the monitor it is on.
// Where the desktop itself does not make the window full-screen (an X server with no window
// manager, or one that leaves the window as it was, or answers too late), the window covers
// that monitor on its own, borderless, and goes back exactly where it was, frame and all.

#include <SDL.h>

#include "host/window_fit.h"

namespace tavro {

class FullscreenSwitch {
 public:
  // On, or back off. A switch that fails is reported in one line on standard error, and the
  // window stays as it was: no reason to end the editor and lose the level being edited.
  void Toggle(SDL_Window* window);
  // For a new window, which starts on the desktop.
  void Reset() { state_ = State::kWindowed; }
  bool IsWindowed() const { return state_ == State::kWindowed; }

 private:
  enum class State { kWindowed, kFullscreen, kFilled };

  void TurnOn(SDL_Window* window);
  void Fill(SDL_Window* window, const ScreenRect& monitor);
  void Restore(SDL_Window* window);
  bool HasFrame() const {
    return frame_.top != 0 || frame_.left != 0 || frame_.bottom != 0 || frame_.right != 0;
  }

  State state_ = State::kWindowed;
  ScreenRect windowed_{};  // the window's own place and size before it went full-screen
  FrameBorders frame_{};   // and the window manager's frame around it then
};

}  // namespace tavro

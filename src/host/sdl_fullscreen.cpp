#include "host/sdl_fullscreen.h"

#include <cstdio>
#include <string_view>

#include "host/x11/x11_desktop.h"

namespace tavro {

namespace {

constexpr Uint32 kDesktop = SDL_WINDOW_FULLSCREEN_DESKTOP;

// How long a window manager has to make the window full-screen.
constexpr Uint32 kAnswerMs = 500;

void Report(const char* what) { std::fprintf(stderr, "tavro: %s: %s\n", what, SDL_GetError()); }

// Whether the desktop under the window puts it back as it was when full screen ends; SDL's
// other drivers leave it at the screen's size.
bool DesktopRestores() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr &&
         (std::string_view(driver) == "x11" || std::string_view(driver) == "wayland");
}

}  // namespace

// Unlike DOS: [fullscreen] a switch that fails leaves the window working as it was, so it is
// no reason to end the editor and lose the level being edited.
void FullscreenSwitch::Toggle(SDL_Window* window) {
  if (state_ == State::kWindowed) {
    TurnOn(window);
    return;
  }
  if (state_ == State::kFullscreen) {
    if (SDL_SetWindowFullscreen(window, 0) != 0) {
      Report("cannot switch full screen off");
      return;
    }
    // An X window manager or a Wayland compositor that made the window full-screen gives it
    // back its own size and place. Asked for the old place again, icewm and fluxbox would
    // take the window's position for their frame's, and move it by the frame's borders.
    if (!DesktopRestores()) Restore(window);
  } else {
    SDL_SetWindowBordered(window, SDL_TRUE);
    Restore(window);
  }
  state_ = State::kWindowed;
}

void FullscreenSwitch::TurnOn(SDL_Window* window) {
  SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
  SDL_Rect display;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) {
    Report("cannot switch full screen on");
    return;
  }
  if (!DesktopCanFullscreen(window)) {
    Fill(window, display);
    return;
  }
  if (SDL_SetWindowFullscreen(window, kDesktop) != 0) {
    Report("cannot switch full screen on");
    return;
  }
  // SDL reports the switch done when it has asked; a window manager may still do nothing.
  if (!AwaitX11Size(window, display.w, display.h, kAnswerMs)) {
    SDL_SetWindowFullscreen(window, 0);
    Fill(window, display);
    return;
  }
  state_ = State::kFullscreen;
}

// Where nothing else does it, the window covers the screen itself.
void FullscreenSwitch::Fill(SDL_Window* window, const SDL_Rect& display) {
  SDL_SetWindowBordered(window, SDL_FALSE);
  SDL_SetWindowPosition(window, display.x, display.y);
  SDL_SetWindowSize(window, display.w, display.h);
  state_ = State::kFilled;
}

// Nothing else gives the window its old size and place back when no window manager runs.
void FullscreenSwitch::Restore(SDL_Window* window) {
  SDL_SetWindowSize(window, windowed_.w, windowed_.h);
  SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
}

}  // namespace tavro

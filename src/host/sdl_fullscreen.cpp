#include "host/sdl_fullscreen.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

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

int Overlap(const ScreenRect& a, const ScreenRect& b) {
  const int w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const int h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// The monitor under most of the window, the first of them on a tie. SDL counts an X screen
// split into monitors (RandR's monitors, Xinerama) as one display, as a window manager
// does not.
ScreenRect MonitorUnder(const ScreenRect& window, const std::vector<ScreenRect>& monitors,
                        const ScreenRect& display) {
  const ScreenRect* best = nullptr;
  for (const ScreenRect& m : monitors)
    if (best == nullptr || Overlap(window, m) > Overlap(window, *best)) best = &m;
  return best != nullptr ? *best : display;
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
  SDL_Rect display;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) {
    Report("cannot switch full screen on");
    return;
  }
  if (const auto place = X11PlaceOf(window)) {
    windowed_ = place->area;
    frame_ = place->frame;
  } else {
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    frame_ = {0, 0, 0, 0};
  }
  const std::vector<ScreenRect> monitors = X11Monitors(window);
  const ScreenRect whole{display.x, display.y, display.w, display.h};
  const ScreenRect monitor = MonitorUnder(windowed_, monitors, whole);
  if (!DesktopCanFullscreen(window)) {
    Fill(window, monitor);
    return;
  }
  if (SDL_SetWindowFullscreen(window, kDesktop) != 0) {
    Report("cannot switch full screen on");
    return;
  }
  // SDL reports the switch done when it has asked; a window manager may still do nothing.
  // Done is any monitor covered, or the whole screen: the window manager's own choice.
  std::vector<ScreenRect> covered = monitors;
  covered.push_back(whole);
  if (!AwaitX11Cover(window, covered, kAnswerMs)) {
    std::fprintf(stderr,
                 "tavro: the window manager did not make the window full-screen within %u ms; "
                 "it covers the monitor itself\n",
                 static_cast<unsigned>(kAnswerMs));
    // A window manager that answers later takes these requests in the order they were made,
    // after its own full screen, and ends where they do.
    SDL_SetWindowFullscreen(window, 0);
    Fill(window, monitor);
    return;
  }
  state_ = State::kFullscreen;
}

// Where nothing else does it, the window covers the monitor itself.
void FullscreenSwitch::Fill(SDL_Window* window, const ScreenRect& monitor) {
  SDL_SetWindowBordered(window, SDL_FALSE);
  // SDL would place a framed window by the frame it last heard of, which is being taken
  // off; a window with no frame it places exactly, and it knows where it put it.
  if (!HasFrame() || !PlaceX11Frame(window, monitor.x, monitor.y, monitor.w, monitor.h)) {
    SDL_SetWindowPosition(window, monitor.x, monitor.y);
    SDL_SetWindowSize(window, monitor.w, monitor.h);
  }
  state_ = State::kFilled;
}

// The window's old size and place, its frame's corner where the frame's corner was: SDL
// would place it by the frame it last heard of, none, while the frame is being put back.
void FullscreenSwitch::Restore(SDL_Window* window) {
  if (HasFrame() && PlaceX11Frame(window, windowed_.x - frame_.left, windowed_.y - frame_.top,
                                  windowed_.w, windowed_.h))
    return;
  SDL_SetWindowSize(window, windowed_.w, windowed_.h);
  SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
}

}  // namespace tavro

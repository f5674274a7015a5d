#include "host/sdl_video.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <SDL.h>

#include "host/sdl_display.h"
#include "host/sdl_failed.h"
#include "host/window_fit.h"
#include "host/x11/x11_background.h"
#include "host/x11/x11_desktop.h"
#include "pixels/palette.h"
#include "pixels/window_icon.h"

namespace tavro {

namespace {

// Long enough for any window manager's answer, short enough not to hold up a start whose
// window manager refuses.
constexpr Uint32 kFitTimeoutMs = 500;

ScreenRect WorkArea(int display) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 &&
      SDL_GetDisplayBounds(display, &usable) != 0)
    SdlFailed("cannot measure the desktop");
  return {usable.x, usable.y, usable.w, usable.h};
}

}  // namespace

void SdlVideo::OpenWindow(std::string_view title) {
  // The program handles its own signals (host_platform.cpp).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  StartDisplay();
  CreateWindow(title);
  painter_ = PainterFor(window_.get(), SDL_GetCurrentVideoDriver());
  SetIcon();
  Redraw();
  FitFrameToWorkArea();
}

// At the largest size that fits the work area before the window manager has framed it.
void SdlVideo::CreateWindow(std::string_view title) {
  const ScreenRect place = FitWindow(WorkArea(0), {0, 0, 0, 0});
  // On a scaled Wayland output the window's buffer has the output's own pixels, so that the
  // compositor shows it as it is instead of enlarging it with smoothing; on X11 a window's
  // pixels are the screen's already.
  window_.reset(
      SDL_CreateWindow(std::string(title).c_str(), place.x, place.y, place.w, place.h,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI));
  if (window_ == nullptr) SdlFailed("cannot open the window");
  fitted_w_ = place.w;
  fitted_h_ = place.h;
  placed_anew_ = false;
  WatchDisplay(window_.get());
  SetX11TextTitle(window_.get(), title);
  // Where the display paints the window black itself, the window's buffer is first made
  // and filled at the first frame, not on the way to the window's first pixels.
  server_paints_black_ = PaintBlackByTheServer(window_.get());
  SDL_ShowWindow(window_.get());
  fullscreen_.Reset();
}

// The window manager frames the window when it maps it; only then are the borders known, and
// the window is made smaller once if its frame does not fit, before the editor reads a key.
void SdlVideo::FitFrameToWorkArea() {
  AwaitX11FrameExtents(window_.get(), kFitTimeoutMs);
  SDL_PumpEvents();
  FrameBorders b{};
  if (SDL_GetWindowBordersSize(window_.get(), &b.top, &b.left, &b.bottom, &b.right) != 0) return;
  if (b.top == 0 && b.left == 0 && b.bottom == 0 && b.right == 0) return;
  const ScreenRect place = FitWindow(WorkArea(SDL_GetWindowDisplayIndex(window_.get())), b);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  const bool resized = w != place.w || h != place.h;
  fitted_w_ = place.w;
  fitted_h_ = place.h;
  if (resized) SDL_SetWindowSize(window_.get(), place.w, place.h);
  SDL_SetWindowPosition(window_.get(), place.x, place.y);
  if (!resized) return;
  // The first frame is drawn at the new size, and SDL learns of it from the events the server
  // sent before the size took effect; those events come before the editor reads a key.
  if (!AwaitX11Size(window_.get(), place.w, place.h, kFitTimeoutMs))
    std::fprintf(stderr, "tavro: the window manager kept the window at %d x %d\n", w, h);
  SDL_PumpEvents();
  Redraw();
}

void SdlVideo::SetIcon() {
  std::array<std::vector<std::uint32_t>, kIconSizes.size()> pixels;
  std::array<IconPicture, kIconSizes.size()> icons;
  for (std::size_t i = 0; i < kIconSizes.size(); ++i) {
    pixels[i] = IconPixels(kIconSizes[i]);
    icons[i] = {kIconSizes[i], pixels[i]};
  }
  if (SetX11Icons(window_.get(), icons)) return;
  // Elsewhere SDL gives the window one picture, the largest.
  const int size = kIconSizes.back();
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels.back().data(), size, size, 32,
                                                           size * 4, SDL_PIXELFORMAT_ARGB8888));
  if (surface == nullptr) SdlFailed("cannot make the window's icon");
  SDL_SetWindowIcon(window_.get(), surface.get());
}

void SdlVideo::CloseWindow() {
  painter_.reset();
  // SDL would first hide a window that another client destroyed, and wait for ever for the
  // server to say it was unmapped; SDL keeps it in its list of windows until the process ends.
  if (WindowWasDestroyed()) static_cast<void>(window_.release());
  window_.reset();
  has_frame_ = false;
  server_paints_black_ = false;
  // Unlike DOS: [window] text mode closes the window and leaves the terminal as it is, and
  // SDL stays up until the process ends, as it does after a fatal error. On X11, SDL wakes
  // its own wait for events with a message to the window over a second connection to the
  // server; a busy server may handle the last such message only after the window is gone,
  // and SDL_Quit, closing that connection, would read the error and Xlib would end the
  // program with status 1 instead of the farewell.
}

void SdlVideo::Present(const std::uint8_t* frame) {
  const auto row = [](int y) { return static_cast<std::size_t>(y) * kScreenWidth; };
  int first = 0;
  int end = kScreenHeight;
  if (has_frame_) {
    // Unlike DOS: [same-frame] only the rows of a frame that differ from the one on the
    // screen are copied there, and a frame the same as it not at all: the rest would change
    // nothing but the time the next key waits.
    const auto same = [&](int y) {
      return std::memcmp(frame + row(y), indices_.data() + row(y), kScreenWidth) == 0;
    };
    while (first < end && same(first)) ++first;
    if (first == end) return;
    while (same(end - 1)) --end;
  }
  std::memcpy(indices_.data() + row(first), frame + row(first), row(end - first));
  ToArgb8888(frame + row(first), kScreenWidth, end - first, pixels_.data() + row(first),
             kScreenWidth * 4);
  if (!has_frame_) {
    has_frame_ = true;
    Redraw();
    return;
  }
  painter_->PaintRows(pixels_.data(), first, end - first);
}

void SdlVideo::SetTitle(std::string_view title) {
  // Most keys leave the title as it was: no requests to the desktop for that.
  if (title == SDL_GetWindowTitle(window_.get())) return;
  SDL_SetWindowTitle(window_.get(), std::string(title).c_str());
  SetX11TextTitle(window_.get(), title);
}

void SdlVideo::ToggleFullscreen() {
  fullscreen_.Toggle(window_.get());
  Redraw();
}

// A Wayland compositor, not the program, chooses the output a window opens on, and tells
// only once the window is shown; its outputs differ in size and scale (SDL's sizes there are
// the output's, its pixels divided by its scale). An X window opens where it was asked to.
void SdlVideo::DisplayChanged(int display) {
  const char* driver = SDL_GetCurrentVideoDriver();
  // A change since undone is none: a window shown again below leaves its output and enters
  // it again, and SDL counts it on the first display in between.
  if (driver == nullptr || std::string_view(driver) != "wayland" || !fullscreen_.IsWindowed() ||
      (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MAXIMIZED) != 0 ||
      display != SDL_GetWindowDisplayIndex(window_.get()))
    return;
  const ScreenRect area = WorkArea(display);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  // A size of the user's own stays where it fits.
  if ((w != fitted_w_ || h != fitted_h_) && w <= area.w && h <= area.h) return;
  const ScreenRect place = FitWindow(area, {0, 0, 0, 0});
  fitted_w_ = place.w;
  fitted_h_ = place.h;
  if (place.w == w && place.h == h) return;
  // Before the first key the window is new: shown again at its size, it is placed anew on
  // the output, where one grown in place could run off the output's edge. Once only.
  const bool anew = !has_frame_ && !placed_anew_;
  placed_anew_ = placed_anew_ || anew;
  if (anew) SDL_HideWindow(window_.get());
  SDL_SetWindowSize(window_.get(), place.w, place.h);
  if (!anew) return;
  SDL_ShowWindow(window_.get());
  Redraw();
}

void SdlVideo::Redraw() {
  if (!has_frame_ && server_paints_black_) return;
  painter_->Paint(has_frame_ ? pixels_.data() : nullptr);
}

}  // namespace tavro

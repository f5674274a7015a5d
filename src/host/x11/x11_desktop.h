#pragma once
// What SDL 2 leaves out for a window on an X server: a title that every reader decodes
// right, icons at more than one size, and knowing whether anything will make the window
// full-screen. Each does nothing on another video driver.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "host/window_fit.h"

namespace tavro {

// WM_NAME and WM_ICON_NAME as text in the encodings X11 names for them (STRING where
// Latin-1 holds every character, COMPOUND_TEXT otherwise); SDL sets the UTF-8 _NET_WM_NAME.
void SetX11TextTitle(SDL_Window* window, std::string_view utf8);

// One picture of _NET_WM_ICON: size x size ARGB8888 pixels, row by row.
struct IconPicture {
  int size;
  std::span<const std::uint32_t> pixels;
};

// Every size of the window's icon at once, for taskbars, title bars and switchers to pick
// from; false where the window is not an X11 window.
bool SetX11Icons(SDL_Window* window, std::span<const IconPicture> icons);

// Waits up to timeout_ms for the window manager to say how thick the frame it put around the
// window is (_NET_FRAME_EXTENTS), which it may do a moment after the window was mapped.
// Returns at once where no window manager runs, or on another video driver.
void AwaitX11FrameExtents(SDL_Window* window, Uint32 timeout_ms);

// Waits up to timeout_ms for the X server to give the window this size (a window manager
// answers a request to resize a framed window in its own time). True at once on another
// video driver, where SDL's size is the window's.
bool AwaitX11Size(SDL_Window* window, int w, int h, Uint32 timeout_ms);

// The monitors of the window's X server as its window managers see them: Xinerama's screens
// (which are RandR's monitors, those that split one output in parts included, where the
// server has RandR), else RandR's monitors. Empty on another video driver, or where the
// server names no monitors.
std::vector<ScreenRect> X11Monitors(SDL_Window* window);

// The window's own area in root coordinates, and the frame around it as the window manager
// last said (_NET_FRAME_EXTENTS; all 0 for none). Nothing on another video driver.
struct X11Place {
  ScreenRect area;
  FrameBorders frame;
};
std::optional<X11Place> X11PlaceOf(SDL_Window* window);

// Asks for the window at this size with its frame's top-left corner at frame_x, frame_y (the
// window's own corner where it has no frame), as a window manager places a window of the
// default gravity: unlike SDL's move, which takes the window's corner and the frame it last
// heard of, this holds while a frame is being put on or taken off. False on another driver.
bool PlaceX11Frame(SDL_Window* window, int frame_x, int frame_y, int w, int h);

// Waits up to timeout_ms for the window to cover one of these areas exactly, in root
// coordinates. True at once on another video driver.
bool AwaitX11Cover(SDL_Window* window, std::span<const ScreenRect> areas, Uint32 timeout_ms);

// False only for a window on an X server with no window manager running that makes windows
// full-screen: there, SDL reports the switch done while nothing changes.
bool DesktopCanFullscreen(SDL_Window* window);

}  // namespace tavro

#pragma once
// What SDL 2 leaves out for a window on an X server: a title that every reader decodes
// right, icons at more than one size, and knowing whether anything will make the window
// full-screen. Each does nothing on another video driver.

#include <cstdint>
#include <span>
#include <string_view>

#include <SDL.h>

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

// False only for a window on an X server with no window manager running that makes windows
// full-screen: there, SDL reports the switch done while nothing changes.
bool DesktopCanFullscreen(SDL_Window* window);

}  // namespace tavro

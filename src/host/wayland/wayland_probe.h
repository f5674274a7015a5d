#pragma once
// A Wayland compositor that offers no seat (no keyboard, no pointer: a headless one), or no
// windows of the desktop's kind, is a display the editor cannot use: SDL 2 starts its Wayland
// driver on it all the same and then crashes, reading what it never made. So does a socket
// that is no compositor and breaks the connection. This finds such a display before SDL does.

namespace tavro {

// Where the video drivers that SDL will try reach its Wayland driver (those of
// SDL_VIDEODRIVER, in order, or SDL's own order: X11, then Wayland) and the compositor it
// would connect to cannot show the window, ends the program with fatal error 240 after a
// line on standard error that names the compositor and what it lacks. Returns in every other
// case, which SDL handles.
void RefuseUnusableWayland();

}  // namespace tavro

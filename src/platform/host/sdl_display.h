#pragma once
// The display under the editor's window: SDL's video started on a display the user can see,
// and the end of the program when that display goes away.

#include <source_location>

#include <SDL.h>

namespace tavro {

// Starts SDL's video on the display the environment names. SDL's offscreen and dummy
// drivers, which show nothing, are used only when SDL_VIDEODRIVER names them: without an X
// server or a Wayland compositor this is fatal error 240, after a line on standard error
// that names the variables that were tried. Once started on X11, a connection to the X
// server that breaks ends the program with fatal error 241, after a line that says so.
void StartDisplay();

// Keeps the window's connection to a Wayland compositor, for EndIfDisplayLost.
void WatchDisplay(SDL_Window* window);

// When the connection to the Wayland compositor has broken (the compositor ended or was
// killed), ends the program with fatal error 241 after a line on standard error that names
// the compositor; otherwise, and on other drivers, returns.
void EndIfDisplayLost(std::source_location where = std::source_location::current());

}  // namespace tavro

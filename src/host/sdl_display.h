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

// Keeps the window's connection to a Wayland compositor, for EndIfDisplayLost. On X11, keeps
// the window's id: from then on the server's refusals of requests about it (once another
// client has destroyed it, or after it closed) are expected and silent, and any other refusal
// is one line on standard error, never the end of the program.
void WatchDisplay(SDL_Window* window);

// Whether the event says that the open window was destroyed under the editor (by another X
// client); SDL itself sends nothing for that.
bool IsWindowDestroyed(const SDL_Event& event);

// Whether IsWindowDestroyed has said so of the open window.
bool WindowWasDestroyed();

// When the connection to the Wayland compositor has broken (the compositor ended or was
// killed), ends the program with fatal error 241 after a line on standard error that names
// the compositor; otherwise, and on other drivers, returns.
void EndIfDisplayLost(std::source_location where = std::source_location::current());

}  // namespace tavro

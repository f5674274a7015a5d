#pragma once
// The display under the editor's window: SDL's video started on a display the user can see,
// and the end of the program when that display goes away.

namespace tavro {

// Starts SDL's video on the display the environment names. SDL's offscreen and dummy
// drivers, which show nothing, are used only when SDL_VIDEODRIVER names them: without an X
// server or a Wayland compositor this is fatal error 240, after a line on standard error
// that names the variables that were tried. Once started on X11, a connection to the X
// server that breaks ends the program with fatal error 241, after a line that says so.
void StartDisplay();

}  // namespace tavro

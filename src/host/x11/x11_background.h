#pragma once
// On X, a window can have a background colour that the X server paints by itself wherever
// the window shows and nothing has been drawn: black from the moment the window is mapped,
// with no picture sent from the program.

struct SDL_Window;

namespace tavro {

// Gives the window a black background, before it is first shown; true when the X server
// paints it from then on, false on any other display (nothing is changed then).
bool PaintBlackByTheServer(SDL_Window* window);

}  // namespace tavro

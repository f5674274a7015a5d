#include "host/x11/x11_background.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace tavro {

bool PaintBlackByTheServer(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* display = info.info.x11.display;
  const Window x_window = info.info.x11.window;
  XWindowAttributes attributes;
  // In a visual of red, green and blue bit fields (SDL takes DirectColor where there is
  // one, its colour map a straight ramp), pixel value 0 is the black that SDL itself would
  // fill the window with. Other visuals keep SDL's drawing.
  if (XGetWindowAttributes(display, x_window, &attributes) == 0 ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
    return false;
  XSetWindowBackground(display, x_window, 0);
  return true;
#else
  (void)window;
  return false;
#endif
}

}  // namespace tavro

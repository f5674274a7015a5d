// The floor of a window on X: a bare Xlib window of the editor's size, black, mapped at once;
// it then waits for the X server until it is killed.
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "floor_xlib_window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  // The editor's size on this screen: the largest whole multiple of 320 x 240 that fits.
  const int w = DisplayWidth(display, screen) / 320;
  const int h = DisplayHeight(display, screen) / 240;
  const int scale = w < h ? w : h;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                          static_cast<unsigned>(320 * scale), static_cast<unsigned>(240 * scale), 0,
                          BlackPixel(display, screen), BlackPixel(display, screen));
  XSelectInput(display, window, KeyPressMask | ExposureMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
  }
}

#include "host/x11/x11_desktop.h"

#include <optional>
#include <string>
#include <vector>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "platform/owner.h"

namespace tavro {

namespace {

struct X11Window {
  Display* display;
  Window window;
};

std::optional<X11Window> X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  return X11Window{info.info.x11.display, info.info.x11.window};
}

bool x_error = false;

int NoteError(Display*, XErrorEvent*) {
  x_error = true;
  return 0;
}

// A property of 32-bit items, or nothing where it is missing, of another type, or its
// window is gone: the window a property names may have been destroyed since, and Xlib's
// own handler of that error would end the program.
std::optional<std::vector<unsigned long>> Property32(Display* display, Window window,
                                                     const char* name, Atom type) {
  XSync(display, False);
  x_error = false;
  auto* previous = XSetErrorHandler(NoteError);
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024,
                                        False, type, &actual_type, &format, &count, &after, &data);
  const Owned<unsigned char, XFree> owned(data);
  XSync(display, False);
  XSetErrorHandler(previous);
  std::optional<std::vector<unsigned long>> items;
  if (status == Success && !x_error && actual_type == type && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.emplace(values, values + count);
  }
  return items;
}

// A running window manager names a window of its own on the root, which names itself too; one
// that has ended may leave the root's property behind.
bool WindowManagerRuns(Display* display) {
  const Window root = DefaultRootWindow(display);
  const auto check = Property32(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (!check || check->empty()) return false;
  const auto self = Property32(display, (*check)[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return self && !self->empty() && (*self)[0] == (*check)[0];
}

// The window's own area in root coordinates; the server's, not SDL's, which learns of a
// change only from the events it has read.
std::optional<ScreenRect> AreaOf(const X11Window& x) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x.display, x.window, &attributes) == 0) return std::nullopt;
  int root_x = 0;
  int root_y = 0;
  Window child = None;
  if (XTranslateCoordinates(x.display, x.window, attributes.root, 0, 0, &root_x, &root_y, &child) ==
      0)
    return std::nullopt;
  return ScreenRect{root_x, root_y, attributes.width, attributes.height};
}

bool HasRandrMonitors(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XRRQueryExtension(display, &event_base, &error_base) != 0 &&
         XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

void SetX11TextTitle(SDL_Window* window, std::string_view utf8) {
  const std::optional<X11Window> x = X11WindowOf(window);
  if (!x) return;
  std::string text(utf8);
  char* list[] = {text.data()};
  XTextProperty property;
  // A character that neither encoding holds becomes a default one: the title stays legible.
  if (Xutf8TextListToTextProperty(x->display, list, 1, XStdICCTextStyle, &property) < 0)
    return;  // out of memory: SDL's own WM_NAME stays, and _NET_WM_NAME is right
  const Owned<unsigned char, XFree> value(property.value);
  XSetWMName(x->display, x->window, &property);
  XSetWMIconName(x->display, x->window, &property);
  XFlush(x->display);
}

bool SetX11Icons(SDL_Window* window, std::span<const IconPicture> icons) {
  const std::optional<X11Window> x = X11WindowOf(window);
  if (!x) return false;
  std::vector<long> data;
  for (const IconPicture& icon : icons) {
    data.push_back(icon.size);
    data.push_back(icon.size);
    data.insert(data.end(), icon.pixels.begin(), icon.pixels.end());
  }
  XChangeProperty(x->display, x->window, XInternAtom(x->display, "_NET_WM_ICON", False),
                  XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
  XFlush(x->display);
  return true;
}

void AwaitX11FrameExtents(SDL_Window* window, Uint32 timeout_ms) {
  const std::optional<X11Window> x = X11WindowOf(window);
  if (!x || !WindowManagerRuns(x->display)) return;
  const Uint64 deadline = SDL_GetTicks64() + timeout_ms;
  while (!Property32(x->display, x->window, "_NET_FRAME_EXTENTS", XA_CARDINAL) &&
         SDL_GetTicks64() < deadline)
    SDL_Delay(1);
}

bool AwaitX11Size(SDL_Window* window, int w, int h, Uint32 timeout_ms) {
  const std::optional<X11Window> x = X11WindowOf(window);
  if (!x) return true;
  const Uint64 deadline = SDL_GetTicks64() + timeout_ms;
  while (true) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x->display, x->window, &attributes) != 0 && attributes.width == w &&
        attributes.height == h)
      return true;
    if (SDL_GetTicks64() >= deadline) return false;
    SDL_Delay(1);
  }
}

std::vector<ScreenRect> X11Monitors(SDL_Window* window) {
  const std::optional<X11Window> x = X11WindowOf(window);
  std::vector<ScreenRect> monitors;
  if (!x) return monitors;
  // Xinerama first, as window managers ask it: a server that joins several screens into one
  // (Xinerama proper) answers only there, its RandR knowing of the first screen alone, and
  // one with RandR answers there with RandR's monitors.
  if (XineramaIsActive(x->display) != 0) {
    int count = 0;
    XineramaScreenInfo* info = XineramaQueryScreens(x->display, &count);
    for (int i = 0; i < count; ++i)
      monitors.push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height});
    if (info != nullptr) XFree(info);
  }
  if (monitors.empty() && HasRandrMonitors(x->display)) {
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(x->display, DefaultRootWindow(x->display), True, &count);
    for (int i = 0; i < count; ++i)
      monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
    if (info != nullptr) XRRFreeMonitors(info);
  }
  return monitors;
}

std::optional<X11Place> X11PlaceOf(SDL_Window* window) {
  const std::optional<X11Window> x = X11WindowOf(window);
  if (!x) return std::nullopt;
  const std::optional<ScreenRect> area = AreaOf(*x);
  if (!area) return std::nullopt;
  X11Place place{*area, {0, 0, 0, 0}};
  const auto extents = Property32(x->display, x->window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (extents && extents->size() == 4) {
    // left, right, top, bottom
    place.frame = {static_cast<int>((*extents)[2]), static_cast<int>((*extents)[0]),
                   static_cast<int>((*extents)[3]), static_cast<int>((*extents)[1])};
  }
  return place;
}

bool PlaceX11Frame(SDL_Window* window, int frame_x, int frame_y, int w, int h) {
  const std::optional<X11Window> x = X11WindowOf(window);
  if (!x) return false;
  XMoveResizeWindow(x->display, x->window, frame_x, frame_y, static_cast<unsigned>(w),
                    static_cast<unsigned>(h));
  XFlush(x->display);
  return true;
}

bool AwaitX11Cover(SDL_Window* window, std::span<const ScreenRect> areas, Uint32 timeout_ms) {
  const std::optional<X11Window> x = X11WindowOf(window);
  if (!x) return true;
  const Uint64 deadline = SDL_GetTicks64() + timeout_ms;
  while (true) {
    if (const std::optional<ScreenRect> now = AreaOf(*x)) {
      for (const ScreenRect& a : areas)
        if (a.x == now->x && a.y == now->y && a.w == now->w && a.h == now->h) return true;
    }
    if (SDL_GetTicks64() >= deadline) return false;
    SDL_Delay(1);
  }
}

bool DesktopCanFullscreen(SDL_Window* window) {
  const std::optional<X11Window> x = X11WindowOf(window);
  if (!x) return true;
  if (!WindowManagerRuns(x->display)) return false;
  const Window root = DefaultRootWindow(x->display);
  const auto supported = Property32(x->display, root, "_NET_SUPPORTED", XA_ATOM);
  if (!supported) return false;
  const Atom fullscreen = XInternAtom(x->display, "_NET_WM_STATE_FULLSCREEN", False);
  for (const unsigned long atom : *supported)
    if (atom == fullscreen) return true;
  return false;
}

}  // namespace tavro

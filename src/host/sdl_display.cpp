#include "host/sdl_display.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <wayland-client.h>

#include "host/session_bus.h"
#include "host/wayland/wayland_probe.h"
#include "host/x11/x11_compose_cache.h"
#include "platform/fatal.h"
#include "platform/shown_text.h"

namespace tavro {

namespace {

// Drivers that draw into memory only: a window on them is one nobody can see or type into.
bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// The environment is the user's, but may have been set by anyone: shown escaped, as names are.
std::string Described(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::string(variable) + " is not set";
  return std::string(variable) + "=" + ShownText(value);
}

// Unlike DOS: [no-server] the PC always had its screen; here there may be no display at all,
// and a window on one of SDL's drivers that show nothing would wait for ever for keys nobody
// can type.
[[noreturn]] void NoDisplay(std::source_location where = std::source_location::current()) {
  std::fprintf(stderr,
               "tavro: no display: neither an X server (%s) nor a Wayland compositor (%s) "
               "could be reached\n",
               Described("DISPLAY").c_str(), Described("WAYLAND_DISPLAY").c_str());
  RunError(kErrorNoDisplay, where);
}

// Unlike DOS: [lost-display] the PC's screen could not go away under the program; an X
// server or a Wayland compositor can.
// Xlib calls this when the connection to the X server breaks (the server ended or was
// killed). Returning would let Xlib end the program itself, with status 1 and past the
// program's own way out.
int OnConnectionBroken(Display* display) {
  std::fprintf(stderr, "tavro: the display %s was lost: the connection to the X server broke\n",
               DisplayString(display));
  RunError(kErrorDisplayLost);
}

// SDL's connection to the Wayland compositor under the window; none on other drivers. It
// lasts as long as the process, as SDL stays up.
wl_display* wayland = nullptr;

// The X windows the editor has had, the open one last. Once another client has destroyed
// one, or the editor closed it, SDL's requests about it still in flight are refused.
std::vector<Window> x11_windows;
// Whether the last of them was destroyed by another client.
bool x11_window_destroyed = false;

// Xlib calls this for each refused request. Xlib's own handler would print the error and end
// the program with status 1, past the program's own way out.
int OnRequestRefused(Display* display, XErrorEvent* error) {
  for (const Window w : x11_windows) {
    if (error->resourceid == w) return 0;  // a window that is gone, or going
  }
  // Anything else refuses one request and leaves the connection working: said, not fatal.
  char text[160];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "tavro: the X server refused a request (%d.%d): %s\n", error->request_code,
               error->minor_code, text);
  return 0;
}

}  // namespace

void StartDisplay() {
  // The variable SDL_VIDEODRIVER, or the same hint set in the program (as the window tests
  // do to name the offscreen driver).
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool user_named = named != nullptr && *named != '\0';
  // Two costs of SDL's start that buy nothing here (x11_compose_cache.h, session_bus.h).
  KeepComposeCache();
  SkipFruitlessBusSearch();
  RefuseUnusableWayland();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (!user_named) NoDisplay();
    std::fprintf(stderr, "tavro: cannot start the display: %s\n", SDL_GetError());
    RunError(kErrorNoDisplay);
  }
  // SDL 2 falls back to its offscreen driver when no real one starts.
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string_view driver = current != nullptr ? current : "";
  if (!user_named && ShowsNothing(driver)) NoDisplay();
  if (driver == "x11") XSetIOErrorHandler(OnConnectionBroken);
}

void WatchDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
  if (info.subsystem == SDL_SYSWM_WAYLAND) wayland = info.info.wl.display;
  if (info.subsystem != SDL_SYSWM_X11) return;
  x11_windows.push_back(info.info.x11.window);
  x11_window_destroyed = false;
  XSetErrorHandler(OnRequestRefused);
  // SDL turns no X event into one that says the window was destroyed; it hands every X event
  // over as it is when asked to.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsWindowDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11 || x11_windows.empty())
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || x.xdestroywindow.window != x11_windows.back()) return false;
  x11_window_destroyed = true;
  return true;
}

bool WindowWasDestroyed() { return x11_window_destroyed; }

// SDL 2 tells of a broken connection to the compositor only as a request to quit, the same
// as the user's; the connection's own error state tells the two apart.
void EndIfDisplayLost(std::source_location where) {
  if (wayland == nullptr || wl_display_get_error(wayland) == 0) return;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Without the variable the client library connects to its default socket.
  const std::string named = name != nullptr && *name != '\0'
                                ? std::string("WAYLAND_DISPLAY=") + ShownText(name)
                                : std::string("wayland-0");
  std::fprintf(stderr, "tavro: the Wayland compositor (%s) was lost: the connection to it broke\n",
               named.c_str());
  RunError(kErrorDisplayLost, where);
}

}  // namespace tavro

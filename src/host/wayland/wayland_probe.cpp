#include "host/wayland/wayland_probe.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <X11/Xlib.h>
#include <strings.h>
#include <wayland-client.h>

#include "platform/fatal.h"
#include "platform/owner.h"
#include "platform/shown_text.h"

namespace tavro {

namespace {

// What SDL's Wayland driver and the window's painter cannot do without, each found by the
// name of its global: SDL 2 crashes where any of the first three is missing, whatever it is
// asked to do.
struct Needed {
  const char* global;
  const char* what;
};
constexpr auto kNeeded = std::to_array<Needed>({
    {"wl_seat", "seat (wl_seat): no keyboard could type into the window"},
    {"wl_compositor", "surfaces (wl_compositor)"},
    {"xdg_wm_base", "windows (xdg_wm_base)"},
    {"wl_shm", "shared memory (wl_shm)"},
});

using Offered = std::array<bool, kNeeded.size()>;

void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  for (std::size_t i = 0; i < kNeeded.size(); ++i) {
    if (std::strcmp(interface, kNeeded[i].global) == 0) (*static_cast<Offered*>(data))[i] = true;
  }
}

void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemoved};

// wl_registry_destroy is static inline in the client library's header.
void DestroyRegistry(wl_registry* registry) { wl_registry_destroy(registry); }

// Why the compositor that SDL's Wayland driver would connect to cannot show the window, or
// nothing where it can, or where there is none to connect to: SDL says so itself then.
std::string WhyCompositorUnusable() {
  // A connection handed over as a descriptor can be taken only once, and it is SDL's.
  const char* socket = std::getenv("WAYLAND_SOCKET");
  if (socket != nullptr && *socket != '\0') return {};
  // The client library looks for the socket in XDG_RUNTIME_DIR, unless WAYLAND_DISPLAY is a
  // path from the root, and complains on standard error where that variable is not set.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((name == nullptr || name[0] != '/') && (runtime == nullptr || *runtime == '\0')) return {};
  const Owned<wl_display, wl_display_disconnect> display(wl_display_connect(nullptr));
  if (display == nullptr) return {};
  const Owned<wl_registry, DestroyRegistry> registry(wl_display_get_registry(display.get()));
  // The compositor names every global it has in answer to the registry's request.
  Offered offered{};
  if (registry != nullptr) wl_registry_add_listener(registry.get(), &kRegistryListener, &offered);
  if (registry == nullptr || wl_display_roundtrip(display.get()) < 0)
    return std::string("the connection to it broke: ") + std::strerror(errno);
  std::string missing;
  for (std::size_t i = 0; i < kNeeded.size(); ++i) {
    if (offered[i]) continue;
    missing += missing.empty() ? "it offers no " : ", and no ";
    missing += kNeeded[i].what;
  }
  return missing;
}

// The drivers SDL tries, in order: those named, or its own order on this system.
std::vector<std::string> DriverOrder() {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named == nullptr || *named == '\0') return {"x11", "wayland"};
  std::vector<std::string> order;
  std::string_view rest = named;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    order.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return order;
}

bool Is(const std::string& driver, const char* name) {
  return strcasecmp(driver.c_str(), name) == 0;
}

// Whether SDL's X11 driver would start: it opens the display that DISPLAY names.
bool X11DisplayOpens() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

// Whether SDL, trying the drivers in order, comes to Wayland: a driver before it that starts
// is the one SDL uses. Drivers whose start cannot be told from here are taken to fail.
bool WaylandReached(const std::vector<std::string>& order) {
  for (const std::string& driver : order) {
    if (Is(driver, "wayland")) return true;
    if (Is(driver, "offscreen") || Is(driver, "dummy")) return false;
    if (Is(driver, "x11") && X11DisplayOpens()) return false;
  }
  return false;
}

std::string CompositorName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Without the variable the client library connects to its default socket. The name comes
  // from the environment: escaped, it cannot move the terminal's cursor.
  return name != nullptr && *name != '\0' ? "WAYLAND_DISPLAY=" + ShownText(name)
                                          : std::string("wayland-0");
}

}  // namespace

void RefuseUnusableWayland() {
  const std::vector<std::string> order = DriverOrder();
  bool named = false;
  for (const std::string& driver : order) named = named || Is(driver, "wayland");
  if (!named) return;
  const std::string why = WhyCompositorUnusable();
  if (why.empty() || !WaylandReached(order)) return;
  std::fprintf(stderr, "tavro: the Wayland compositor (%s) cannot show the window: %s\n",
               CompositorName().c_str(), why.c_str());
  RunError(kErrorNoDisplay);
}

}  // namespace tavro

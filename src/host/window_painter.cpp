#include "host/window_painter.h"

#include <algorithm>
#include <array>

#include "host/sdl_failed.h"
#include "host/sdl_surface_painter.h"
#include "host/sdl_texture_painter.h"
#include "host/wayland_shm_painter.h"

namespace tavro {

namespace {

// The video drivers that give each window a buffer of its own, which the display reads
// directly. The others (Wayland among them) have none: SDL would emulate one with a renderer
// and a texture the size of the window, and one of the picture's own size is smaller.
constexpr auto kOwnBufferDrivers = std::to_array<std::string_view>({"x11", "offscreen", "dummy"});

}  // namespace

std::unique_ptr<WindowPainter> PainterFor(SDL_Window* window, std::string_view driver) {
  if (std::find(kOwnBufferDrivers.begin(), kOwnBufferDrivers.end(), driver) !=
      kOwnBufferDrivers.end())
    return std::make_unique<SurfacePainter>(window);
  // A Wayland window is given buffers of its own here: through a renderer, a key's frame
  // would be drawn whole, all of the window, each time.
  if (driver == "wayland") return std::make_unique<ShmPainter>(window);
  // The graphics library stays loaded until the process ends, as SDL itself stays up
  // (sdl_video.cpp): closing the window would otherwise unload it, and the leak checker of
  // the sanitized build could no longer tell whose leaks are the driver's. It is loaded here,
  // where the display needs it, and not by the painter, which also draws through SDL's
  // software renderer where no graphics library is wanted.
  if (SDL_GL_LoadLibrary(nullptr) != 0) SdlFailed("cannot draw in the window through a renderer");
  return std::make_unique<TexturePainter>(window);
}

}  // namespace tavro

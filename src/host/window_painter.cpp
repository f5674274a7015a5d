#include "host/window_painter.h"

#include <algorithm>
#include <array>

#include "host/sdl_failed.h"
#include "host/sdl_surface_painter.h"
#include "host/sdl_texture_painter.h"
#include "host/wayland/wayland_shm_painter.h"

namespace tavro {

namespace {

// The video drivers that give each window a buffer of its own, which the display reads
// directly. The others (Wayland among them) have none: SDL would emulate one with a renderer
// and a texture the size of the window, and one of the picture's own size is smaller.
constexpr auto kOwnBufferDrivers = std::to_array<std::string_view>({"x11", "offscreen", "dummy"});

std::unique_ptr<WindowPainter> MakePainter(SDL_Window* window, std::string_view driver) {
  if (std::find(kOwnBufferDrivers.begin(), kOwnBufferDrivers.end(), driver) !=
      kOwnBufferDrivers.end())
    return std::make_unique<SurfacePainter>(window);
  // A Wayland window is given buffers of its own here: through a renderer, a key's frame
  // would be drawn whole, all of the window, each time.
  if (driver == "wayland") return std::make_unique<ShmPainter>(window);
  return std::make_unique<TexturePainter>(window);
}

}  // namespace

std::unique_ptr<WindowPainter> PainterFor(SDL_Window* window, std::string_view driver) {
  std::unique_ptr<WindowPainter> painter = MakePainter(window, driver);
  // SDL loads the graphics library for a window that has an OpenGL surface: every Wayland
  // window, since SDL 2 makes each one with an EGL surface though the shared-memory painter
  // never draws with it, and a window whose renderer is an OpenGL one. SDL would unload it
  // with the window; one more reference keeps it loaded until the process ends, as SDL
  // itself stays up (sdl_video.cpp), so that the sanitized build's leak checker can still
  // tell whose leaks are the driver's. A window drawn by SDL's software renderer, or into
  // its own buffer, loads none, and none is loaded for it here.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0 && SDL_GL_LoadLibrary(nullptr) != 0)
    SdlFailed("cannot keep the window's graphics library loaded");
  return painter;
}

}  // namespace tavro

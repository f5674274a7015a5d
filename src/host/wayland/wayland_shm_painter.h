#pragma once
// The picture drawn by the processor into shared-memory buffers of the window's own pixel
// size, handed to the Wayland compositor with only the changed rows marked as damaged: no
// renderer, no texture, and a key's frame costs the rows it changes, as on X11. A buffer is
// written again only once the compositor has let it go; each catches up on the rows it
// missed (shm_rows.h).
//
// SDL 2 before 2.30 makes every Wayland window with an EGL surface, and so loads the graphics
// library, though nothing here draws with it; those versions make no Wayland window without
// one but a Vulkan window, which needs a Vulkan driver instead. On Debian 12's Mesa that
// library is its driver and LLVM: 54 of the editor's 71 MB resident, against 15 MB on X11
// (bench/README.md). From SDL 2.30 a window not asked to be an OpenGL one has none, and
// nothing loads a graphics library for it (window_painter.cpp).

#include <array>
#include <cstddef>
#include <cstdint>

#include <SDL.h>
#include <wayland-client.h>

#include "host/wayland/shm_rows.h"
#include "host/window_painter.h"
#include "platform/owner.h"

namespace tavro {

// The client library's requests that destroy these objects are static inline, a copy in each
// file, which an owner held in a class may not name: these are their one copy.
void DestroyBuffer(wl_buffer* buffer);
void DestroyShm(wl_shm* shm);

// The buffers' memory, one mapping for all of them.
struct ShmMapping {
  void* memory = nullptr;
  std::size_t size = 0;
  friend bool operator==(const ShmMapping&, const ShmMapping&) = default;
};
void Unmap(ShmMapping mapping);

class ShmPainter final : public WindowPainter {
 public:
  // The window must be a Wayland window.
  explicit ShmPainter(SDL_Window* window);

  void Paint(const std::uint32_t* picture) override;
  void PaintRows(const std::uint32_t* picture, int first, int count) override;

  // One of the buffers the window's pixels are drawn in, one after another.
  struct Buffer {
    Owned<wl_buffer, DestroyBuffer> buffer;
    std::uint32_t* pixels = nullptr;
    bool busy = false;  // the compositor may still read it
  };

 private:
  // Buffers of w x h pixels, made again when the window's pixel size has changed.
  void FitBuffers();
  void FreeBuffers();
  // The index of a buffer the compositor no longer reads, waiting for one if need be.
  std::size_t FreeBuffer();
  // Draws what `u` says into buffer `i` and hands it to the compositor.
  void Show(std::size_t i, const ShmUpdate& u, const std::uint32_t* picture);
  // Rows top .. end - 1 of the picture rectangle `to`, from `picture`.
  void DrawRows(Buffer& b, const std::uint32_t* picture, const PictureRect& to, int top, int end);
  // All of the window: the picture and black around it, or black where picture is nullptr.
  void Fill(Buffer& b, const std::uint32_t* picture, const PictureRect& to);

  SDL_Window* window_;
  // SDL's connection and the window's surface: SDL's own, used here, never freed here.
  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  // The painter's own queue for the buffers' events, apart from SDL's; it goes last, after
  // every object whose events it takes.
  Owned<wl_event_queue, wl_event_queue_destroy> queue_;
  Owned<wl_shm, DestroyShm> shm_;
  OwnedValue<ShmMapping, Unmap, ShmMapping{}> memory_;
  std::array<Buffer, ShmRows::kBuffers> buffers_{};
  ShmRows rows_;
  int w_ = 0;
  int h_ = 0;
};

}  // namespace tavro

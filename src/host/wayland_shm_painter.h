#pragma once
// The picture drawn by the processor into shared-memory buffers of the window's own pixel
// size, handed to the Wayland compositor with only the changed rows marked as damaged: no
// renderer, no texture, and a key's frame costs the rows it changes, as on X11. A buffer is
// written again only once the compositor has let it go; each keeps the rows it still lacks.

#include <array>
#include <cstddef>
#include <cstdint>

#include <SDL.h>

#include "host/letterbox.h"
#include "host/window_painter.h"

struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

namespace tavro {

class ShmPainter final : public WindowPainter {
 public:
  // The window must be a Wayland window.
  explicit ShmPainter(SDL_Window* window);
  ~ShmPainter() override;
  ShmPainter(const ShmPainter&) = delete;
  ShmPainter& operator=(const ShmPainter&) = delete;

  void Paint(const std::uint32_t* picture) override;
  void PaintRows(const std::uint32_t* picture, int first, int count) override;

  // One of the buffers the window's pixels are drawn in, one after another.
  struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;  // the compositor may still read it
    bool whole = true;  // to be drawn whole: it shows no picture, or not the last one's size
    // Rows first .. end - 1 of the picture that changed since it was last drawn; none where
    // end <= first.
    int stale_first = 0;
    int stale_end = 0;
  };

 private:
  // Buffers of w x h pixels, made again when the window's pixel size has changed.
  void FitBuffers();
  void FreeBuffers();
  // A buffer the compositor no longer reads, waiting for one if need be.
  Buffer& FreeBuffer();
  // Rows top .. end - 1 of the picture rectangle `to`, from `picture`.
  void DrawRows(Buffer& b, const std::uint32_t* picture, const PictureRect& to, int top, int end);
  // All of the window: the picture and black around it, or black where picture is nullptr.
  void Fill(Buffer& b, const std::uint32_t* picture);
  // Hands `b` to the compositor, damaged in rows y .. y + h - 1 of the window's pixels.
  void Commit(Buffer& b, int y, int h);

  SDL_Window* window_;
  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  // The painter's own queue for the buffers' events, apart from SDL's.
  wl_event_queue* queue_ = nullptr;
  wl_shm* shm_ = nullptr;
  // One more than a compositor holds at once, so that a frame never waits for one.
  std::array<Buffer, 3> buffers_{};
  void* memory_ = nullptr;
  std::size_t memory_size_ = 0;
  int w_ = 0;
  int h_ = 0;
};

}  // namespace tavro

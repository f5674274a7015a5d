/*
 * Scales a picture into memory shared with the Wayland compositor and commits it to SDL's surface.
 * A frame runs from Paint or PaintRows through FreeBuffer, which picks a buffer, and rows_, which
 * decides what that buffer must draw, to Show, which draws and commits it. The busy flag links the
 * two sides: Show sets it, and the compositor's release event clears it once FreeBuffer dispatches
 * queue_. The constructor only binds shared memory; the buffers are made at the first frame and
 * again when the pixel size changes.
 */
#include "host/wayland/wayland_shm_painter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>

#include "host/sdl_failed.h"
#include "pixels/scale.h"
#include "platform/video.h"

namespace tavro {

namespace {

constexpr const char* kCannotDraw = "cannot draw in the window's shared-memory buffers";

// The default argument is evaluated at the call, so the location reported is the caller's line.
// Call it straight after the failure, while errno still holds the cause.
[[noreturn]] void SystemFailed(const char* call,
                               std::source_location where = std::source_location::current()) {
  SDL_SetError("%s: %s", call, std::strerror(errno));
  SdlFailed(kCannotDraw, where);
}

// `data` is the address of the constructor's local pointer, which stays null if no global matches.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  if (std::strcmp(interface, wl_shm_interface.name) != 0) return;
  *static_cast<wl_shm**>(data) =
      static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemoved};

// `data` points into buffers_, so those elements must stay where they are while their wl_buffer
// lives.
void OnRelease(void* data, wl_buffer*) { static_cast<ShmPainter::Buffer*>(data)->busy = false; }

constexpr wl_buffer_listener kBufferListener{OnRelease};

wl_proxy* Proxy(void* object) { return static_cast<wl_proxy*>(object); }

}  // namespace

ShmPainter::ShmPainter(SDL_Window* window) : window_(window) {
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before the call, to know which layout of the struct
  // the caller has.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
    SdlFailed(kCannotDraw);
  display_ = info.info.wl.display;
  surface_ = info.info.wl.surface;
  // SDL dispatches its own queue; the buffers' releases are read into this one, to be taken
  // when a buffer is needed.
  queue_.reset(wl_display_create_queue(display_));
  if (queue_ == nullptr) SystemFailed("wl_display_create_queue");
  int answered = -1;
  {
    // A registry made from the wrapper starts out on queue_, and the objects created through it
    // inherit that queue. Made from display_ and moved afterwards, it could have its first events
    // land on SDL's queue.
    const Owned<wl_display, wl_proxy_wrapper_destroy> wrapped(
        static_cast<wl_display*>(wl_proxy_create_wrapper(display_)));
    if (wrapped == nullptr) SystemFailed("wl_proxy_create_wrapper");
    wl_proxy_set_queue(Proxy(wrapped.get()), queue_.get());
    const Owned<wl_registry, wl_registry_destroy> registry(wl_display_get_registry(wrapped.get()));
    wl_shm* shm = nullptr;
    wl_registry_add_listener(registry.get(), &kRegistryListener, &shm);
    answered = wl_display_roundtrip_queue(display_, queue_.get());
    shm_.reset(shm);
  }
  if (answered < 0) SdlFailed(kCannotDraw);
  if (shm_ == nullptr) {
    SDL_SetError("the compositor offers no shared memory");
    SdlFailed(kCannotDraw);
  }
}

void DestroyBuffer(wl_buffer* buffer) { wl_buffer_destroy(buffer); }
void DestroyShm(wl_shm* shm) { wl_shm_destroy(shm); }
void Unmap(ShmMapping mapping) { munmap(mapping.memory, mapping.size); }

void ShmPainter::FreeBuffers() {
  // The compositor keeps what it was given of a buffer still in use; the memory is only
  // let go here, never written again.
  for (Buffer& b : buffers_) b = Buffer{};
  memory_.reset();
}

void ShmPainter::FitBuffers() {
  // In the output's pixels, which on a scaled output are not the window's size.
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (memory_ && w == w_ && h == h_) return;
  FreeBuffers();
  w_ = std::max(1, w);
  h_ = std::max(1, h);
  rows_.Resize(w_, h_);
  // Four bytes a pixel: at 640 x 480 a buffer takes 1,228,800 bytes and the three together
  // 3,686,400. Buffer 1 then starts at byte 1,228,800, which is pixel 307,200.
  const std::size_t one = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4;
  const std::size_t size = one * buffers_.size();
  const OwnedValue<int, ::close, -1> fd(memfd_create("tavro-window", MFD_CLOEXEC));
  if (!fd) SystemFailed("memfd_create");
  // A new memfd is empty; touching mapped pages beyond its end would raise SIGBUS.
  if (ftruncate(fd.get(), static_cast<off_t>(size)) != 0) SystemFailed("ftruncate");
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (memory == MAP_FAILED) SystemFailed("mmap");
  memory_.reset({memory, size});
  // Pool and descriptor are both let go on return: the buffers keep the pool's memory alive at the
  // compositor, and the mapping outlasts the descriptor.
  const Owned<wl_shm_pool, wl_shm_pool_destroy> pool(
      wl_shm_create_pool(shm_.get(), fd.get(), static_cast<std::int32_t>(size)));
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& b = buffers_[i];
    b.buffer.reset(wl_shm_pool_create_buffer(pool.get(), static_cast<std::int32_t>(i * one), w_, h_,
                                             w_ * 4, WL_SHM_FORMAT_XRGB8888));
    wl_buffer_add_listener(b.buffer.get(), &kBufferListener, &b);
    b.pixels = static_cast<std::uint32_t*>(memory) + i * one / 4;
  }
}

std::size_t ShmPainter::FreeBuffer() {
  // Handles releases already queued, without blocking, so that the busy flags are current before
  // the search.
  if (wl_display_dispatch_queue_pending(display_, queue_.get()) < 0) SdlFailed(kCannotDraw);
  for (;;) {
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
      if (!buffers_[i].busy) return i;
    }
    // Every buffer is still the compositor's: its next release comes within a frame.
    if (wl_display_dispatch_queue(display_, queue_.get()) < 0) SdlFailed(kCannotDraw);
  }
}

void ShmPainter::DrawRows(Buffer& b, const std::uint32_t* picture, const PictureRect& to, int top,
                          int end) {
  const NearestScale scale(kScreenWidth, kScreenHeight, to.w, to.h);
  // With w_ 800, to.x 80, to.y 0 and top 10, drawing starts at pixel 10 * 800 + 80 = 8080, and
  // each row lies 3200 bytes after the last.
  auto* rows = reinterpret_cast<std::uint8_t*>(b.pixels +
                                               static_cast<std::ptrdiff_t>(to.y + top) * w_ + to.x);
  scale.StreamRows(picture, top, end - top, rows, w_ * 4);
}

void ShmPainter::Fill(Buffer& b, const std::uint32_t* picture, const PictureRect& r) {
  if (picture == nullptr || r.w <= 0 || r.h <= 0) {
    std::fill(b.pixels, b.pixels + static_cast<std::ptrdiff_t>(w_) * h_, 0xFF000000u);
    return;
  }
  // Black only beside, above and below the picture.
  for (int y = 0; y < h_; ++y) {
    std::uint32_t* row = b.pixels + static_cast<std::ptrdiff_t>(y) * w_;
    if (y < r.y || y >= r.y + r.h) {
      std::fill(row, row + w_, 0xFF000000u);
    } else {
      // For a picture 640 wide at x 80 in a window 800 wide, these blacken columns 0 to 79 and 720
      // to 799.
      std::fill(row, row + r.x, 0xFF000000u);
      std::fill(row + r.x + r.w, row + w_, 0xFF000000u);
    }
  }
  DrawRows(b, picture, r, 0, r.h);
}

void ShmPainter::Show(std::size_t i, const ShmUpdate& u, const std::uint32_t* picture) {
  Buffer& b = buffers_[i];
  switch (u.kind) {
    // Nothing is attached, so the buffer stays free and the surface keeps its last frame.
    case ShmUpdate::Kind::kNothing: return;
    case ShmUpdate::Kind::kWhole: Fill(b, picture, u.to); break;
    case ShmUpdate::Kind::kRows: DrawRows(b, picture, u.to, u.top, u.bottom); break;
  }
  // Attach and damage are only pending state until the commit applies them together.
  wl_surface_attach(surface_, b.buffer.get(), 0, 0);
  if (wl_proxy_get_version(Proxy(surface_)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(surface_, 0, u.damage_y, w_, u.damage_h);
  } else {
    // Older compositors take damage in the window's coordinates, not the buffer's.
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  }
  wl_surface_commit(surface_);
  // No release can be missed by setting this after the commit, as queue_ is not dispatched until
  // the next FreeBuffer.
  b.busy = true;
  // Sent now, not at SDL's next look at its events.
  wl_display_flush(display_);
}

void ShmPainter::Paint(const std::uint32_t* picture) {
  // Comes before FreeBuffer because it may replace every buffer and clear the busy flags.
  FitBuffers();
  const std::size_t i = FreeBuffer();
  Show(i, rows_.Whole(i, picture != nullptr), picture);
}

// `picture` must be the complete current picture, not just the changed rows: if rows 10 to 12 went
// through buffer 0 and rows 20 and 21 now go through buffer 1, with neither due a whole redraw,
// buffer 1 draws 10 to 21.
void ShmPainter::PaintRows(const std::uint32_t* picture, int first, int count) {
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  // After a size change the old buffers and their missed rows no longer apply, so the whole window
  // is painted.
  if (!memory_ || w != w_ || h != h_) {
    Paint(picture);
    return;
  }
  const std::size_t i = FreeBuffer();
  Show(i, rows_.Rows(i, first, count), picture);
}

}  // namespace tavro

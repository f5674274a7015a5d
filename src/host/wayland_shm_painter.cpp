#include "host/wayland_shm_painter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "host/sdl_failed.h"
#include "pixels/scale.h"
#include "platform/video.h"

namespace tavro {

namespace {

constexpr const char* kCannotDraw = "cannot draw in the window's shared-memory buffers";

[[noreturn]] void SystemFailed(const char* call,
                               std::source_location where = std::source_location::current()) {
  SDL_SetError("%s: %s", call, std::strerror(errno));
  SdlFailed(kCannotDraw, where);
}

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  if (std::strcmp(interface, wl_shm_interface.name) != 0) return;
  *static_cast<wl_shm**>(data) =
      static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemoved};

void OnRelease(void* data, wl_buffer*) { static_cast<ShmPainter::Buffer*>(data)->busy = false; }

constexpr wl_buffer_listener kBufferListener{OnRelease};

wl_proxy* Proxy(void* object) { return static_cast<wl_proxy*>(object); }

}  // namespace

ShmPainter::ShmPainter(SDL_Window* window) : window_(window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
    SdlFailed(kCannotDraw);
  display_ = info.info.wl.display;
  surface_ = info.info.wl.surface;
  // SDL makes every Wayland window an OpenGL one, loading the graphics library though
  // nothing here draws with it. It stays loaded until the process ends, as SDL itself stays
  // up (sdl_video.cpp): closing the window would otherwise unload it, and the leak checker of
  // the sanitized build could no longer tell whose leaks are the driver's.
  if (SDL_GL_LoadLibrary(nullptr) != 0) SdlFailed(kCannotDraw);
  // SDL dispatches its own queue; the buffers' releases are read into this one, to be taken
  // when a buffer is needed.
  queue_ = wl_display_create_queue(display_);
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  wl_proxy_set_queue(Proxy(wrapped), queue_);
  wl_registry* registry = wl_display_get_registry(wrapped);
  wl_proxy_wrapper_destroy(wrapped);
  wl_registry_add_listener(registry, &kRegistryListener, &shm_);
  const int answered = wl_display_roundtrip_queue(display_, queue_);
  wl_registry_destroy(registry);
  if (answered < 0) SdlFailed(kCannotDraw);
  if (shm_ == nullptr) {
    SDL_SetError("the compositor offers no shared memory");
    SdlFailed(kCannotDraw);
  }
}

ShmPainter::~ShmPainter() {
  FreeBuffers();
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  wl_event_queue_destroy(queue_);
}

void ShmPainter::FreeBuffers() {
  for (Buffer& b : buffers_) {
    // The compositor keeps what it was given of a buffer still in use; the memory is only
    // let go here, never written again.
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    b = Buffer{};
  }
  if (memory_ != nullptr) munmap(memory_, memory_size_);
  memory_ = nullptr;
  memory_size_ = 0;
}

void ShmPainter::FitBuffers() {
  // In the output's pixels, which on a scaled output are not the window's size.
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (memory_ != nullptr && w == w_ && h == h_) return;
  FreeBuffers();
  w_ = std::max(1, w);
  h_ = std::max(1, h);
  const std::size_t one = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4;
  memory_size_ = one * buffers_.size();
  const int fd = memfd_create("tavro-window", MFD_CLOEXEC);
  if (fd < 0) SystemFailed("memfd_create");
  if (ftruncate(fd, static_cast<off_t>(memory_size_)) != 0) {
    close(fd);
    SystemFailed("ftruncate");
  }
  void* memory = mmap(nullptr, memory_size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    SystemFailed("mmap");
  }
  memory_ = memory;
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(memory_size_));
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& b = buffers_[i];
    b.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * one), w_, h_, w_ * 4,
                                         WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    b.pixels = static_cast<std::uint32_t*>(memory_) + i * one / 4;
  }
  wl_shm_pool_destroy(pool);
  close(fd);
}

ShmPainter::Buffer& ShmPainter::FreeBuffer() {
  if (wl_display_dispatch_queue_pending(display_, queue_) < 0) SdlFailed(kCannotDraw);
  for (;;) {
    for (Buffer& b : buffers_) {
      if (!b.busy) return b;
    }
    // Every buffer is still the compositor's: its next release comes within a frame.
    if (wl_display_dispatch_queue(display_, queue_) < 0) SdlFailed(kCannotDraw);
  }
}

void ShmPainter::DrawRows(Buffer& b, const std::uint32_t* picture, const PictureRect& to, int top,
                          int end) {
  const NearestScale scale(kScreenWidth, kScreenHeight, to.w, to.h);
  auto* rows = reinterpret_cast<std::uint8_t*>(b.pixels +
                                               static_cast<std::ptrdiff_t>(to.y + top) * w_ + to.x);
  scale.StreamRows(picture, top, end - top, rows, w_ * 4);
}

void ShmPainter::Fill(Buffer& b, const std::uint32_t* picture) {
  const PictureRect r = FitFourByThree(w_, h_);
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
      std::fill(row, row + r.x, 0xFF000000u);
      std::fill(row + r.x + r.w, row + w_, 0xFF000000u);
    }
  }
  DrawRows(b, picture, r, 0, r.h);
}

void ShmPainter::Commit(Buffer& b, int y, int h) {
  wl_surface_attach(surface_, b.buffer, 0, 0);
  if (wl_proxy_get_version(Proxy(surface_)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(surface_, 0, y, w_, h);
  } else {
    // Older compositors take damage in the window's coordinates, not the buffer's.
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  }
  wl_surface_commit(surface_);
  b.busy = true;
  // Sent now, not at SDL's next look at its events.
  wl_display_flush(display_);
}

void ShmPainter::Paint(const std::uint32_t* picture) {
  FitBuffers();
  for (Buffer& o : buffers_) o.whole = true;
  Buffer& b = FreeBuffer();
  Fill(b, picture);
  b.whole = picture == nullptr;
  b.stale_first = b.stale_end = 0;
  Commit(b, 0, h_);
}

void ShmPainter::PaintRows(const std::uint32_t* picture, int first, int count) {
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (memory_ == nullptr || w != w_ || h != h_) {
    Paint(picture);
    return;
  }
  Buffer& b = FreeBuffer();
  const int end = first + count;
  for (Buffer& o : buffers_) {
    if (&o == &b || o.whole) continue;
    const bool none = o.stale_end <= o.stale_first;
    o.stale_first = none ? first : std::min(o.stale_first, first);
    o.stale_end = none ? end : std::max(o.stale_end, end);
  }
  if (b.whole) {
    Fill(b, picture);
    b.whole = false;
    b.stale_first = b.stale_end = 0;
    Commit(b, 0, h_);
    return;
  }
  // This buffer's own older changes, and the new ones.
  const bool none = b.stale_end <= b.stale_first;
  const int from = none ? first : std::min(b.stale_first, first);
  const int to = none ? end : std::max(b.stale_end, end);
  b.stale_first = b.stale_end = 0;
  const PictureRect r = FitFourByThree(w_, h_);
  const int top = NearestScale::FirstOver(from, r.h, kScreenHeight);
  const int bottom = NearestScale::FirstOver(to, r.h, kScreenHeight);
  // In a window too small to show every row, the changed ones may all be left out.
  if (r.w <= 0 || bottom <= top) return;
  DrawRows(b, picture, r, top, bottom);
  Commit(b, r.y + top, bottom - top);
}

}  // namespace tavro

// The real window on SDL's offscreen video driver: what a present shows, read back from
// the window's own buffer; on an X server, also what the server shows.
#include "host/sdl_video.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/letterbox.h"
#include "host/sdl_handles.h"
#include "host/sdl_texture_painter.h"
#include "pixels/palette.h"
#include "support/fake_platform.h"

namespace tavro {
namespace {

using testing::FakePlatform;

constexpr std::uint32_t kBlack = 0xFF000000;

// Each frame pixel's colour at the middle of the screen area it covers, and black outside
// the picture (x0, y0, w, h), in the colours `palette` gives the indices.
void ExpectPictureIn(const std::vector<std::uint32_t>& palette,
                     const std::vector<std::uint32_t>& screen, int screen_w, int screen_h, int x0,
                     int y0, int w, int h, const std::vector<std::uint8_t>& frame) {
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int sx = x0 + (2 * x + 1) * w / 640, sy = y0 + (2 * y + 1) * h / 400;
      const std::uint32_t got = screen[sy * screen_w + sx];
      if (got != palette[frame[y * 320 + x]] && wrong++ < 5)
        ADD_FAILURE() << "frame pixel " << x << "," << y << " shows " << std::hex << got;
    }
  }
  EXPECT_EQ(wrong, 0);
  for (int sy = 0; sy < screen_h; ++sy) {
    for (int sx = 0; sx < screen_w; ++sx) {
      const bool inside = sx >= x0 && sx < x0 + w && sy >= y0 && sy < y0 + h;
      if (!inside && screen[sy * screen_w + sx] != kBlack && wrong++ < 5)
        ADD_FAILURE() << "letterbox pixel " << sx << "," << sy << " is not black";
    }
  }
  EXPECT_EQ(wrong, 0);
}

class SdlVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Offscreen unless the test runs on a real display (tests/e2e runs it under Xvfb).
    const char* driver = std::getenv("TAVRO_TEST_VIDEODRIVER");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver != nullptr ? driver : "offscreen",
                            SDL_HINT_OVERRIDE);
    video_.OpenWindow("Tavro - TEST");
  }
  void TearDown() override { video_.CloseWindow(); }

  // The whole window as ARGB8888 pixels, row by row.
  std::vector<std::uint32_t> ReadBack(int* w, int* h) {
    SDL_Surface* surface = SDL_GetWindowSurface(video_.window());
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    if (surface == nullptr) return {};
    *w = surface->w;
    *h = surface->h;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(*w) * *h);
    EXPECT_EQ(SDL_ConvertPixels(*w, *h, surface->format->format, surface->pixels, surface->pitch,
                                SDL_PIXELFORMAT_ARGB8888, pixels.data(), *w * 4),
              0)
        << SDL_GetError();
    // The window's buffer may have no alpha channel: every pixel shown is opaque.
    for (std::uint32_t& p : pixels) p |= 0xFF000000;
    return pixels;
  }

  // The window as the X server shows it, as ARGB8888 pixels row by row: what was sent to
  // the server, which the window's own buffer may hold without having sent it. Empty with a
  // failure when the window is on no X server or the server's window is not the buffer's
  // size.
  std::vector<std::uint32_t> ServerPixels(int w, int h) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(video_.window(), &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
      ADD_FAILURE() << "the window is on no X server";
      return {};
    }
    Display* display = info.info.x11.display;
    const ::Window window = info.info.x11.window;
    // XGetImage of a window that is not mapped or smaller than asked ends the program.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable || attributes.width != w || attributes.height != h) {
      ADD_FAILURE() << "the server's window is not shown at " << w << "x" << h;
      return {};
    }
    // The server's pixel values are in the format of the window's buffer, which SDL made
    // from the window's visual.
    SDL_Surface* surface = SDL_GetWindowSurface(video_.window());
    if (surface == nullptr) {
      ADD_FAILURE() << SDL_GetError();
      return {};
    }
    const int bytes = surface->format->BytesPerPixel;
    if (bytes != 2 && bytes != 4) {
      ADD_FAILURE() << "a window of " << bytes << " bytes a pixel";
      return {};
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image == nullptr) {
      ADD_FAILURE() << "XGetImage failed";
      return {};
    }
    std::vector<std::uint8_t> held(static_cast<std::size_t>(w) * h * bytes);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y));
        if (bytes == 2) {
          const auto narrow = static_cast<std::uint16_t>(pixel);
          std::memcpy(&held[(static_cast<std::size_t>(y) * w + x) * 2], &narrow, 2);
        } else {
          std::memcpy(&held[(static_cast<std::size_t>(y) * w + x) * 4], &pixel, 4);
        }
      }
    }
    XDestroyImage(image);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    EXPECT_EQ(SDL_ConvertPixels(w, h, surface->format->format, held.data(), w * bytes,
                                SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4),
              0)
        << SDL_GetError();
    for (std::uint32_t& p : pixels) p |= 0xFF000000;
    return pixels;
  }

  // The palette as the window's pixels can hold it: a window of 16 bits a pixel keeps only
  // the high bits of each 8-bit level.
  std::vector<std::uint32_t> ShownPalette() {
    const auto& palette = Argb8888Palette();
    std::vector<std::uint32_t> shown(palette.begin(), palette.end());
    SDL_Surface* surface = SDL_GetWindowSurface(video_.window());
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    if (surface == nullptr) return shown;
    const std::uint32_t format = surface->format->format;
    std::vector<std::uint8_t> held(shown.size() * 4);
    const int pitch = static_cast<int>(held.size());
    EXPECT_EQ(SDL_ConvertPixels(256, 1, SDL_PIXELFORMAT_ARGB8888, shown.data(), 256 * 4, format,
                                held.data(), pitch),
              0)
        << SDL_GetError();
    EXPECT_EQ(SDL_ConvertPixels(256, 1, format, held.data(), pitch, SDL_PIXELFORMAT_ARGB8888,
                                shown.data(), 256 * 4),
              0)
        << SDL_GetError();
    for (std::uint32_t& p : shown) p |= 0xFF000000;
    return shown;
  }

  void ExpectPicture(const std::vector<std::uint32_t>& screen, int screen_w, int screen_h, int x0,
                     int y0, int w, int h, const std::vector<std::uint8_t>& frame) {
    ExpectPictureIn(ShownPalette(), screen, screen_w, screen_h, x0, y0, w, h, frame);
  }

  void Resize(int w, int h) {
    SDL_SetWindowSize(video_.window(), w, h);
    Settle();
  }

  // What the editor's loop does after a change of the window: SDL learns the new size from
  // the window's events, and the keyboard redraws.
  void Settle() {
    SDL_PumpEvents();
    video_.Redraw();
  }

  FakePlatform platform_;  // catches a fatal error instead of ending the test program
  SdlVideo video_;
};

// A frame that uses every palette index: index (x + 3y) mod 256.
std::vector<std::uint8_t> EveryIndex() {
  std::vector<std::uint8_t> frame(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) frame[y * 320 + x] = static_cast<std::uint8_t>(x + 3 * y);
  return frame;
}

TEST_F(SdlVideoTest, OpensBlackAtAFourByThreeSizeDrawnInTheWindowsOwnBuffer) {
  int w = 0, h = 0;
  const auto screen = ReadBack(&w, &h);
  // The largest whole multiple of 320 x 240 that fits the desktop.
  EXPECT_EQ(w * 3, h * 4);
  EXPECT_EQ(w % 320, 0);
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  EXPECT_LE(w, usable.w);
  EXPECT_LE(h, usable.h);
  EXPECT_TRUE(w + 320 > usable.w || h + 240 > usable.h);
  EXPECT_TRUE(
      std::all_of(screen.begin(), screen.end(), [](std::uint32_t p) { return p == kBlack; }));
  // No renderer, and so no texture the size of the window beside its buffer.
  EXPECT_EQ(SDL_GetRenderer(video_.window()), nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(video_.window()), "Tavro - TEST");
  // Before the first frame a redraw is black too.
  Resize(800, 500);
  const auto resized = ReadBack(&w, &h);
  EXPECT_TRUE(
      std::all_of(resized.begin(), resized.end(), [](std::uint32_t p) { return p == kBlack; }));
}

TEST_F(SdlVideoTest, PresentShowsEveryPixelInItsPaletteColour) {
  const auto frame = EveryIndex();
  video_.Present(frame.data());
  int w = 0, h = 0;
  const auto screen = ReadBack(&w, &h);
  ExpectPicture(screen, w, h, 0, 0, w, h, frame);
}

TEST_F(SdlVideoTest, ResizedWindowLetterboxesTheLastFrame) {
  const auto frame = EveryIndex();
  video_.Present(frame.data());
  int w = 0, h = 0;
  Resize(1000, 600);  // wider than 4:3: black bars left and right
  auto screen = ReadBack(&w, &h);
  ASSERT_EQ(w, 1000);
  ASSERT_EQ(h, 600);
  ExpectPicture(screen, w, h, 100, 0, 800, 600, frame);
  Resize(640, 600);  // taller than 4:3: black bars above and below
  screen = ReadBack(&w, &h);
  ExpectPicture(screen, w, h, 0, 60, 640, 480, frame);
}

// Only the bars are filled, not the whole window first: on a window that shows something
// else, each of them must still come out black to its last row and column.
TEST_F(SdlVideoTest, TheBarsAreBlackOverWhateverTheWindowShowed) {
  const auto frame = EveryIndex();
  video_.Present(frame.data());
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{1001, 600}, Size{640, 601}, Size{641, 480}, Size{640, 481}}) {
    SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
    Resize(size.w, size.h);
    SDL_Surface* surface = SDL_GetWindowSurface(video_.window());
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255)), 0);
    video_.Redraw();
    int w = 0, h = 0;
    const auto screen = ReadBack(&w, &h);
    ASSERT_EQ(w, size.w);
    ASSERT_EQ(h, size.h);
    const PictureRect r = FitFourByThree(w, h);
    ExpectPicture(screen, w, h, r.x, r.y, r.w, r.h, frame);
  }
}

TEST_F(SdlVideoTest, APresentReplacesTheWholePicture) {
  std::vector<std::uint8_t> frame(64000, 4);  // red
  video_.Present(frame.data());
  frame.assign(64000, 0);
  frame[0] = 15;  // one white pixel in the top-left corner
  video_.Present(frame.data());
  int w = 0, h = 0;
  const auto screen = ReadBack(&w, &h);
  ExpectPicture(screen, w, h, 0, 0, w, h, frame);
}

// Full screen is the desktop's own where it can do it; on an X server without a window
// manager (the e2e run of this test) the window covers the display itself, borderless.
TEST_F(SdlVideoTest, OnlyAFrameThatDiffersFromTheOneShownIsDrawnAgain) {
  std::vector<std::uint8_t> frame(64000, 4);
  video_.Present(frame.data());
  frame.back() = 15;  // the last pixel alone differs: still a new picture
  video_.Present(frame.data());
  int w = 0, h = 0;
  auto screen = ReadBack(&w, &h);
  ExpectPicture(screen, w, h, 0, 0, w, h, frame);

  // A mark in the window's buffer shows whether the window was drawn again.
  SDL_Surface* surface = SDL_GetWindowSurface(video_.window());
  ASSERT_NE(surface, nullptr);
  const Uint32 mark = SDL_MapRGB(surface->format, 1, 2, 3);
  static_cast<Uint32*>(surface->pixels)[0] = mark;
  video_.Present(frame.data());  // the same frame: the window is left as it is
  EXPECT_EQ(static_cast<Uint32*>(surface->pixels)[0], mark);
  video_.Redraw();  // the desktop asking for it: drawn whole again
  screen = ReadBack(&w, &h);
  ExpectPicture(screen, w, h, 0, 0, w, h, frame);
}

// A frame that differs in a few rows is drawn in those rows alone; the rest of the window's
// buffer keeps the last frame, which is what it shows.
TEST_F(SdlVideoTest, AFrameThatDiffersInSomeRowsIsDrawnInThoseRows) {
  auto frame = EveryIndex();
  video_.Present(frame.data());
  SDL_Surface* surface = SDL_GetWindowSurface(video_.window());
  ASSERT_NE(surface, nullptr);
  // Marks in the window's corners, in its first and last rows, which show frame rows 0 and
  // 199; the picture is checked in the middle of each frame pixel, away from them.
  // A colour that neither corner shows, in a window of 16 bits a pixel too.
  const Uint32 mark = SDL_MapRGB(surface->format, 200, 100, 48);
  const SDL_Rect corners[] = {{0, 0, 1, 1}, {surface->w - 1, surface->h - 1, 1, 1}};
  for (const SDL_Rect& corner : corners) ASSERT_EQ(SDL_FillRect(surface, &corner, mark), 0);
  int w = 0, h = 0;
  const auto marked = ReadBack(&w, &h);
  const std::size_t last = marked.size() - 1;
  // Rows 10 and 120 change, and every row between them is drawn again.
  for (int x = 0; x < 320; ++x) {
    frame[10 * 320 + x] = 15;
    frame[120 * 320 + x] = 4;
  }
  video_.Present(frame.data());
  const auto screen = ReadBack(&w, &h);
  EXPECT_EQ(screen[0], marked[0]);
  EXPECT_EQ(screen[last], marked[last]);
  ExpectPicture(screen, w, h, 0, 0, w, h, frame);
}

// A frame that differs in some rows reaches the X server in those rows where the letterbox
// puts them: below the bar above the picture, and right of the bar beside it.
TEST_F(SdlVideoTest, TheServerShowsTheChangedRowsWhereThePictureIs) {
  if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11")
    GTEST_SKIP() << "only a window on an X server is shown by a server";
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{640, 600}, Size{1000, 600}}) {  // taller, then wider than 4:3
    SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
    auto frame = EveryIndex();
    video_.Present(frame.data());
    Resize(size.w, size.h);
    for (int x = 0; x < 320; ++x) {
      frame[10 * 320 + x] = 15;
      frame[120 * 320 + x] = 4;
    }
    video_.Present(frame.data());
    const PictureRect r = FitFourByThree(size.w, size.h);
    const auto shown = ServerPixels(size.w, size.h);
    ASSERT_FALSE(shown.empty());
    ExpectPicture(shown, size.w, size.h, r.x, r.y, r.w, r.h, frame);
  }
}

// After a change of the window's size SDL makes it a new buffer, which holds nothing of the
// last frame: a frame that differs in one row is drawn whole there.
TEST_F(SdlVideoTest, AChangedFrameInANewBufferIsDrawnWhole) {
  auto frame = EveryIndex();
  video_.Present(frame.data());
  SDL_SetWindowSize(video_.window(), 1000, 600);
  SDL_PumpEvents();  // the new size known, the window not yet drawn again
  frame[100 * 320] = 15;
  video_.Present(frame.data());
  int w = 0, h = 0;
  const auto screen = ReadBack(&w, &h);
  ASSERT_EQ(w, 1000);
  ASSERT_EQ(h, 600);
  ExpectPicture(screen, w, h, 100, 0, 800, 600, frame);
}

TEST_F(SdlVideoTest, FullscreenTogglesAndShowsTheFrameAgain) {
  const auto frame = EveryIndex();
  video_.Present(frame.data());
  int window_x = 0, window_y = 0, window_w = 0, window_h = 0;
  SDL_GetWindowPosition(video_.window(), &window_x, &window_y);
  SDL_GetWindowSize(video_.window(), &window_w, &window_h);
  const bool by_itself = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";

  video_.ToggleFullscreen();
  Settle();
  const Uint32 flags = SDL_GetWindowFlags(video_.window());
  if (by_itself) {
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(flags & SDL_WINDOW_BORDERLESS, SDL_WINDOW_BORDERLESS);
  } else {
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  int x = -1, y = -1;
  SDL_GetWindowPosition(video_.window(), &x, &y);
  EXPECT_EQ(x, display.x);
  EXPECT_EQ(y, display.y);
  int w = 0, h = 0;
  auto screen = ReadBack(&w, &h);
  EXPECT_EQ(w, display.w);
  EXPECT_EQ(h, display.h);
  const PictureRect r = FitFourByThree(w, h);
  ExpectPicture(screen, w, h, r.x, r.y, r.w, r.h, frame);

  video_.ToggleFullscreen();
  Settle();
  EXPECT_EQ(
      SDL_GetWindowFlags(video_.window()) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS),
      0u);
  SDL_GetWindowPosition(video_.window(), &x, &y);
  EXPECT_EQ(x, window_x);
  EXPECT_EQ(y, window_y);
  screen = ReadBack(&w, &h);
  EXPECT_EQ(w, window_w);
  EXPECT_EQ(h, window_h);
  ExpectPicture(screen, w, h, 0, 0, w, h, frame);
}

// The way to the window on displays that give it no buffer of its own, on SDL's software
// renderer here: the same letterbox, the same crisp pixels.
TEST(TexturePainterTest, LetterboxesThePictureThroughARenderer) {
  FakePlatform platform;
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
  // The software renderer draws in the window's buffer, which SDL would otherwise first try
  // to make through a graphics library: the offscreen driver would load the system's GL
  // driver and its threads, which this test does not need and whose dynamic thread-local
  // blocks the sanitized build's leak checker cannot always walk.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  WindowHandle window(SDL_CreateWindow("Tavro - TEST", 0, 0, 1000, 600, SDL_WINDOW_RESIZABLE));
  ASSERT_NE(window, nullptr) << SDL_GetError();
  std::vector<std::uint32_t> picture(64000);
  const auto frame = EveryIndex();
  ToArgb8888(frame.data(), 320, 200, picture.data(), 320 * 4);
  {
    TexturePainter painter(window.get());
    SDL_Renderer* renderer = SDL_GetRenderer(window.get());
    ASSERT_NE(renderer, nullptr);
    // What the renderer drew, read back before it is presented.
    const auto read_back = [&](int w, int h) {
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
      EXPECT_EQ(
          SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4),
          0)
          << SDL_GetError();
      for (std::uint32_t& p : pixels) p |= 0xFF000000;
      return pixels;
    };
    const auto& argb = Argb8888Palette();
    const std::vector<std::uint32_t> palette(argb.begin(), argb.end());
    painter.Paint(picture.data());
    ExpectPictureIn(palette, read_back(1000, 600), 1000, 600, 100, 0, 800, 600, frame);
    SDL_SetWindowSize(window.get(), 640, 600);
    SDL_PumpEvents();
    painter.Paint(picture.data());
    ExpectPictureIn(palette, read_back(640, 600), 640, 600, 0, 60, 640, 480, frame);
    painter.Paint(nullptr);
    const auto black = read_back(640, 600);
    EXPECT_TRUE(
        std::all_of(black.begin(), black.end(), [](std::uint32_t p) { return p == kBlack; }));
    // A picture that fills the window, drawn over the black of the last one.
    SDL_SetWindowSize(window.get(), 800, 600);
    SDL_PumpEvents();
    painter.Paint(picture.data());
    ExpectPictureIn(palette, read_back(800, 600), 800, 600, 0, 0, 800, 600, frame);
    // Rows 50 to 57 sent, and only those: the other rows still show the last picture, though
    // the picture handed over differs there too.
    auto changed = frame;
    std::fill(changed.begin(), changed.end(), std::uint8_t{40});
    std::vector<std::uint32_t> changed_picture(64000);
    ToArgb8888(changed.data(), 320, 200, changed_picture.data(), 320 * 4);
    painter.PaintRows(changed_picture.data(), 50, 8);
    auto expected = frame;
    std::fill(expected.begin() + 50 * 320, expected.begin() + 58 * 320, std::uint8_t{40});
    ExpectPictureIn(palette, read_back(800, 600), 800, 600, 0, 0, 800, 600, expected);
  }
  // Nothing on the way loaded a graphics library.
  for (const char* library : {"libEGL.so.1", "libGL.so.1", "libGLESv2.so.2"})
    EXPECT_EQ(dlopen(library, RTLD_LAZY | RTLD_NOLOAD), nullptr) << library << " is loaded";
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

TEST_F(SdlVideoTest, TitleChanges) {
  video_.SetTitle("Tavro - LEVEL1 - 3,4 - tile 12");
  EXPECT_STREQ(SDL_GetWindowTitle(video_.window()), "Tavro - LEVEL1 - 3,4 - tile 12");
}

}  // namespace
}  // namespace tavro

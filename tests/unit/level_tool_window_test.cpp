// tavro-level's scaled pictures against the editor's window on SDL's offscreen video driver:
// one scaling function makes both.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/sdl_video.h"
#include "pixels/palette.h"
#include "pixels/scale.h"
#include "support/fake_platform.h"
#include "tool/pictures/frame_picture.h"

namespace tavro {
namespace {

// A frame that uses every palette index: index (x + 3y) mod 256.
std::vector<std::uint8_t> EveryIndex() {
  std::vector<std::uint8_t> frame(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) frame[y * 320 + x] = static_cast<std::uint8_t>(x + 3 * y);
  return frame;
}

std::uint32_t PixelOf(const level_tool::Image& image, std::size_t i) {
  const std::uint8_t* rgb = &image.pixels[3 * i];
  return 0xFF000000u | static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
}

// tavro-level's picture of a frame at the window's sizes is what the window shows.
TEST(ToolPicture, AtTheWindowsSizesIsWhatTheWindowShows) {
  testing::FakePlatform platform;  // catches a fatal error instead of ending the test program
  const char* driver = std::getenv("TAVRO_TEST_VIDEODRIVER");
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver != nullptr ? driver : "offscreen",
                          SDL_HINT_OVERRIDE);
  SdlVideo video;
  video.OpenWindow("Tavro - TEST");
  const auto frame = EveryIndex();
  video.Present(frame.data());
  // The sizes the window opens at: whole multiples of 320 x 240.
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    SDL_SetWindowSize(video.window(), 320 * scale, 240 * scale);
    SDL_PumpEvents();
    video.Redraw();
    SDL_Surface* surface = SDL_GetWindowSurface(video.window());
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    const int w = surface->w, h = surface->h;
    ASSERT_EQ(w, 320 * scale);
    ASSERT_EQ(h, 240 * scale);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(w) * h);
    ASSERT_EQ(SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                                SDL_PIXELFORMAT_ARGB8888, screen.data(), w * 4),
              0);
    const level_tool::Image picture = level_tool::FrameImage(frame.data(), scale, true);
    ASSERT_EQ(picture.width, w);
    ASSERT_EQ(picture.height, h);
    int differ = 0;
    for (std::size_t i = 0; i < screen.size(); ++i)
      differ += (screen[i] | 0xFF000000u) != PixelOf(picture, i);
    EXPECT_EQ(differ, 0);
  }
  video.CloseWindow();
}

// At every size tavro-level offers, its picture is the window's scaling of the frame.
TEST(ToolPicture, EveryScaleAndAspectIsTheWindowsScaling) {
  const auto frame = EveryIndex();
  std::vector<std::uint32_t> argb(64000);
  for (int i = 0; i < 64000; ++i) argb[i] = Argb8888Palette()[frame[i]];
  for (const bool aspect : {false, true}) {
    for (int scale = 1; scale <= 16; ++scale) {
      SCOPED_TRACE(std::to_string(scale) + (aspect ? " aspect" : ""));
      const level_tool::Image picture = level_tool::FrameImage(frame.data(), scale, aspect);
      const int w = 320 * scale, h = (aspect ? 240 : 200) * scale;
      ASSERT_EQ(picture.width, w);
      ASSERT_EQ(picture.height, h);
      std::vector<std::uint32_t> scaled(static_cast<std::size_t>(w) * h);
      NearestScale(320, 200, w, h)
          .Rows(argb.data(), 0, h, reinterpret_cast<std::uint8_t*>(scaled.data()), w * 4);
      int differ = 0;
      for (std::size_t i = 0; i < scaled.size(); ++i)
        differ += (scaled[i] | 0xFF000000u) != PixelOf(picture, i);
      EXPECT_EQ(differ, 0);
    }
  }
}

}  // namespace
}  // namespace tavro

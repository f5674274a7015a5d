#include "tool/pictures/frame_picture.h"

#include "pixels/palette.h"
#include "pixels/scale.h"
#include "render/compose.h"
#include "render/frame_buffer.h"
#include "render/tiles.h"
#include "tool/common/markers.h"
#include "tool/maps/tiled_map.h"

namespace tavro::level_tool {

namespace {

// In the window's own colours, so that a picture shows exactly what the editor shows.
void PutRgb(std::vector<std::uint8_t>& out, std::uint32_t argb) {
  out.push_back(static_cast<std::uint8_t>(argb >> 16));
  out.push_back(static_cast<std::uint8_t>(argb >> 8));
  out.push_back(static_cast<std::uint8_t>(argb));
}

void PutColour(std::vector<std::uint8_t>& out, std::uint8_t index) {
  PutRgb(out, Argb8888Palette()[index]);
}

}  // namespace

Image FrameImage(const std::uint8_t* frame, int scale, bool aspect) {
  // 200 rows on a 4:3 screen of 320 columns show as 240 square ones. The window's own
  // scaling makes the picture, so that it is the window's picture at that size.
  Image image;
  image.width = kScreenWidth * scale;
  image.height = (aspect ? kShownHeight : kScreenHeight) * scale;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  ToArgb8888(frame, kScreenWidth, kScreenHeight, argb.data(), kScreenWidth * 4);
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(image.width) * image.height);
  NearestScale(kScreenWidth, kScreenHeight, image.width, image.height)
      .Rows(argb.data(), 0, image.height, reinterpret_cast<std::uint8_t*>(scaled.data()),
            image.width * 4);
  image.pixels.reserve(scaled.size() * 3);
  for (const std::uint32_t pixel : scaled) PutRgb(image.pixels, pixel);
  return image;
}

Image TilesetImage() {
  ClearScreen();
  for (int code = 1; code <= kTileCount; ++code)
    DrawBloc(static_cast<std::uint16_t>((code - 1) * kTilePixels), 0,
             static_cast<std::uint8_t>(code), kGridColour);
  for (std::size_t m = 0; m < kMarkers.size(); ++m)
    PutMok(static_cast<std::uint8_t>((kTileCount + static_cast<int>(m)) * kTilePixels), 0,
           kMarkers[m].colour);
  Image image;
  image.width = kTilesetTiles * kTilePixels;
  image.height = kTilePixels;
  image.alpha = true;
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Index 0 is the cleared background, never a tile's colour.
      const std::uint8_t index = Buffer[y * kScreenWidth + x];
      PutColour(image.pixels, index);
      image.pixels.push_back(index == 0 ? 0 : 255);
    }
  }
  return image;
}

}  // namespace tavro::level_tool

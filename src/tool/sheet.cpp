/*
 * Builds a contact sheet in memory: the constructor sizes a grey image for all the pictures, and
 * each Add composes the current level and copies it into the next place.
 */
#include "tool/sheet.h"

#include <algorithm>
#include <cstring>

#include "platform/video.h"
#include "render/compose.h"
#include "tool/picture.h"

namespace tavro::level_tool {

namespace {

// A grey that no picture of the editor's palette is mistaken for at a glance.
constexpr std::uint8_t kFrameGrey = 128;

}  // namespace

SheetBuilder::SheetBuilder(int count, int columns, int scale, bool aspect)
    : columns_(std::min(columns, count)), scale_(scale), aspect_(aspect) {
  // An all-zero frame is drawn just to learn the picture size that the scale and aspect give.
  const Image probe = FrameImage(std::vector<std::uint8_t>(kFrameBytes).data(), scale, aspect);
  // Rounds up: 5 pictures in 4 columns need 2 rows.
  const int rows = (count + columns_ - 1) / columns_;
  image_.width = kFrame + columns_ * (probe.width + kFrame);
  image_.height = kFrame + rows * (probe.height + kFrame);
  // Filling everything with grey draws the frame and any unused places in advance.
  image_.pixels.assign(static_cast<std::size_t>(image_.width) * image_.height * 3, kFrameGrey);
}

SheetPlace SheetBuilder::Add(const CaptureVideo& video) {
  ComposeFrame();
  const Image picture = FrameImage(video.frame().data(), scale_, aspect_);
  const SheetPlace place{added_ / columns_ + 1, added_ % columns_ + 1};
  ++added_;
  // The place counts from 1, so column 1 starts right after the outer frame.
  const int left = kFrame + (place.column - 1) * (picture.width + kFrame);
  const int top = kFrame + (place.row - 1) * (picture.height + kFrame);
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  // Copies row by row because the sheet's rows are longer than the picture's. The target lies
  // inside the image as long as Add is called at most `count` times.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(
        image_.pixels.data() + (static_cast<std::size_t>(top + y) * image_.width + left) * 3,
        picture.pixels.data() + y * row_bytes, row_bytes);
  return place;
}

}  // namespace tavro::level_tool

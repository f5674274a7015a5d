/*
 * Cuts a rectangle out of a 320 x 200 frame of palette indices and writes it as RGB. Cell outlines
 * are painted on the frame's colours at frame size, then the rows are scaled if needed and copied
 * into a larger picture or one of its own. Heights and the first row to copy both come from the
 * same target-row calculation, so a buffer sized with the measuring functions fits exactly what is
 * drawn.
 */
#include "tool/pictures/level_picture.h"

#include <algorithm>
#include <cstring>

#include "pixels/palette.h"
#include "pixels/scale.h"
#include "platform/video.h"
#include "render/frame_buffer.h"
#include "tool/maps/tiled_map.h"

namespace tavro::level_tool {

namespace {

constexpr int kShownRows = kShownHeight;  // the 4:3 screen's rows for the frame's 200

int TargetHeight(int scale, bool aspect) { return (aspect ? kShownRows : kScreenHeight) * scale; }

// The first target row that shows frame row `row` or one below it.
int TargetRow(int row, int scale, bool aspect) {
  // Edges are asked of the scaler rather than multiplied out, since with the 4:3 shape a frame row
  // covers 1.2 target rows, which is no whole number at scale 1.
  return NearestScale::FirstOver(row, TargetHeight(scale, aspect), kScreenHeight);
}

// Each pixel is clipped on its own, so a cell partly outside the frame keeps the sides that are
// inside.
void Outline(std::vector<std::uint32_t>& argb, Cell cell, Rgb colour) {
  const std::uint32_t pixel =
      0xFF000000u | std::uint32_t{colour.r} << 16 | std::uint32_t{colour.g} << 8 | colour.b;
  const int left = cell.x * kTilePixels, top = cell.y * kTilePixels;
  for (int d = 0; d < kTilePixels; ++d) {
    for (const auto& [x, y] : {std::pair{left + d, top},
                               {left + d, top + kTilePixels - 1},
                               {left, top + d},
                               {left + kTilePixels - 1, top + d}})
      if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
        argb[static_cast<std::size_t>(y) * kScreenWidth + x] = pixel;
  }
}

}  // namespace

// Starts one tile in from the left and top, so cell column 1 is the leftmost shown; a
// `last_column` of 22 gives a width of 22 tiles.
FrameArea LevelArea(int last_column) {
  return {kTilePixels, kTilePixels, last_column * kTilePixels, kRows * kTilePixels};
}

FrameArea ScreenArea() { return {0, 0, kScreenWidth, kScreenHeight}; }

int LastMarkerColumn() {
  int last = kColumns;
  for (const Marker& m : kMarkers) last = std::max(last, StartCell(m).x);
  return last;
}

int PictureWidth(const FrameArea& area, int scale) { return area.width * scale; }

int PictureHeight(const FrameArea& area, int scale, bool aspect) {
  // The difference of two edges, not a scaled height: with `aspect`, areas of equal height can
  // differ by a row depending on their top.
  return TargetRow(area.top + area.height, scale, aspect) - TargetRow(area.top, scale, aspect);
}

// Nothing is clipped here: `into` must already have room for the whole area at (left, top). The
// static buffers are shared by all calls, so two must not run at once.
void DrawArea(const std::uint8_t* frame, const FrameArea& area, int scale, bool aspect,
              const std::vector<CellMark>& marks, Image& into, int left, int top) {
  // Kept from one level to the next: a sheet draws thousands, and fresh buffers of this size
  // would each be pages mapped in and out again.
  static std::vector<std::uint32_t> argb, scaled;
  argb.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  ToArgb8888(frame, kScreenWidth, kScreenHeight, argb.data(), kScreenWidth * 4);
  // Marked before scaling, so an outline grows with the picture; where marks overlap, the later
  // one wins.
  for (const CellMark& m : marks) Outline(argb, m.cell, m.colour);
  const int count = PictureHeight(area, scale, aspect);
  const std::uint32_t* rows = argb.data() + static_cast<std::size_t>(area.top) * kScreenWidth;
  int width = kScreenWidth;
  // Only the area's rows are scaled, but at full frame width, so row 0 of `scaled` is already the
  // area's top while the left offset still has to be added below.
  if (scale != 1 || aspect) {
    width = kScreenWidth * scale;
    scaled.resize(static_cast<std::size_t>(width) * count);
    NearestScale(kScreenWidth, kScreenHeight, width, TargetHeight(scale, aspect))
        .Rows(argb.data(), TargetRow(area.top, scale, aspect), count,
              reinterpret_cast<std::uint8_t*>(scaled.data()), width * 4);
    rows = scaled.data();
  }
  const int columns = PictureWidth(area, scale);
  for (int y = 0; y < count; ++y) {
    const std::uint32_t* from = rows + static_cast<std::size_t>(y) * width + area.left * scale;
    std::uint8_t* to =
        into.pixels.data() + (static_cast<std::size_t>(top + y) * into.width + left) * 3;
    for (int x = 0; x < columns; ++x) {
      *to++ = static_cast<std::uint8_t>(from[x] >> 16);
      *to++ = static_cast<std::uint8_t>(from[x] >> 8);
      *to++ = static_cast<std::uint8_t>(from[x]);
    }
  }
}

void Paste(const Image& from, Image& into, int left, int top) {
  // Only the right and bottom are cut, so `left` and `top` must not be negative. A picture 100
  // wide pasted at 250 into one of 320 keeps 70 columns.
  const int width = std::min(from.width, into.width - left);
  if (width <= 0) return;
  for (int y = 0; y < from.height && top + y < into.height; ++y)
    std::memcpy(into.pixels.data() + (static_cast<std::size_t>(top + y) * into.width + left) * 3,
                from.pixels.data() + static_cast<std::size_t>(y) * from.width * 3,
                static_cast<std::size_t>(width) * 3);
}

Image AreaImage(const std::uint8_t* frame, const FrameArea& area, int scale, bool aspect,
                const std::vector<CellMark>& marks) {
  Image image;
  image.width = PictureWidth(area, scale);
  image.height = PictureHeight(area, scale, aspect);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  DrawArea(frame, area, scale, aspect, marks, image, 0, 0);
  return image;
}

}  // namespace tavro::level_tool

#include "tool/pictures/diff_picture.h"

#include <algorithm>

#include "level/level.h"
#include "render/compose.h"
#include "render/frame_buffer.h"
#include "tool/common/input.h"
#include "tool/pictures/level_picture.h"

namespace tavro::level_tool {

namespace {

constexpr Rgb kBackground{128, 128, 128};
constexpr Rgb kHeading{0, 0, 0};
constexpr Rgb kNameColour{255, 255, 255};
constexpr int kGap = 2;  // around and between the pictures, as on a sheet
constexpr int kFontPixels = 10;

Cell StartAt(std::string_view level, std::size_t marker) {
  const std::size_t at = kCells + 2 * marker;
  return {StartCellOf(static_cast<std::uint8_t>(level[at])),
          StartCellOf(static_cast<std::uint8_t>(level[at + 1]))};
}

}  // namespace

std::vector<Cell> ChangedCells(std::string_view before, std::string_view after) {
  std::vector<Cell> cells;
  for (int y = 1; y <= kRows; ++y)
    for (int x = 1; x <= kColumns; ++x) {
      const std::size_t at = CellIndex(x, y);
      if (before[at] != after[at]) cells.push_back({x, y});
    }
  for (std::size_t m = 0; m < kMarkers.size(); ++m) {
    const std::size_t at = kCells + 2 * m;
    if (before.substr(at, 2) == after.substr(at, 2)) continue;
    for (const Cell c : {StartAt(before, m), StartAt(after, m)})
      if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
  }
  std::sort(cells.begin(), cells.end(),
            [](Cell a, Cell b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return cells;
}

Image DiffPicture(std::string_view before, std::string_view after, const std::string& before_name,
                  const std::string& after_name, int scale) {
  std::vector<CellMark> marks;
  for (const Cell c : ChangedCells(before, after)) marks.push_back({c, kChangeColour});
  // Both sides the same size: wide enough for a start right of the grid on either.
  PutLevel(before);
  int last_column = LastMarkerColumn();
  PutLevel(after);
  last_column = std::max(last_column, LastMarkerColumn());
  const FrameArea area = LevelArea(last_column);
  // No cursor: code 0 is the cursor that draws nothing.
  Edit_X = 1;
  Edit_Y = 1;
  Current = 0;
  std::vector<Image> sides;
  for (const std::string_view level : {before, after}) {
    PutLevel(level);
    ComposeFrame();
    sides.push_back(AreaImage(Buffer, area, scale, false, marks));
  }
  const LabelFont font(kFontPixels * scale);
  const int width = sides[0].width;
  std::vector<Image> names;
  for (const std::string* name : {&before_name, &after_name})
    names.push_back(font.Draw({{*name, kNameColour, 2}}, width, kHeading));
  Image image;
  image.width = kGap + 2 * (width + kGap);
  image.height = kGap + names[0].height + sides[0].height + kGap;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = kBackground.r;
    image.pixels[i + 1] = kBackground.g;
    image.pixels[i + 2] = kBackground.b;
  }
  for (int side = 0; side < 2; ++side) {
    const int left = kGap + side * (width + kGap);
    Paste(names[side], image, left, kGap);
    Paste(sides[side], image, left, kGap + names[side].height);
  }
  return image;
}

}  // namespace tavro::level_tool

/*
 * Finds the cells in which two level files differ and draws both levels with those cells outlined.
 * PutLevel, LastMarkerColumn and ComposeFrame work through one shared level model and frame
 * buffer, so each level must be put, measured or composed, and copied out before the next replaces
 * it.
 */
#include "tool/pictures/diff_picture.h"

#include <algorithm>

#include "level/level.h"
#include "render/compose.h"
#include "render/frame_buffer.h"
#include "tool/common/input.h"
#include "tool/pictures/label_font.h"
#include "tool/pictures/level_picture.h"

namespace tavro::level_tool {

namespace {

// Two bytes for each marker, x then y, follow the grid's cells, in the order of kMarkers: marker 2
// starts at kCells + 4.
Cell StartAt(std::string_view level, std::size_t marker) {
  const std::size_t at = kCells + 2 * marker;
  return {StartCellOf(static_cast<std::uint8_t>(level[at])),
          StartCellOf(static_cast<std::uint8_t>(level[at + 1]))};
}

}  // namespace

// Both levels must hold the whole grid and the start bytes of every marker.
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
    // A start that moves by less than a cell gives the same cell twice, and its cell may be listed
    // already for a changed tile; the search keeps each once.
    for (const Cell c : {StartAt(before, m), StartAt(after, m)})
      if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
  }
  std::sort(cells.begin(), cells.end(),
            [](Cell a, Cell b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return cells;
}

Image DiffPicture(std::string_view before, std::string_view after, const std::string& before_name,
                  const std::string& after_name, int scale, std::ostream& warnings) {
  std::vector<CellMark> marks;
  for (const Cell c : ChangedCells(before, after)) marks.push_back({c, kChangeColour});
  // Both sides the same size: wide enough for a start right of the grid on either.
  PutLevel(before);
  int last_column = LastMarkerColumn();
  PutLevel(after);
  last_column = std::max(last_column, LastMarkerColumn());
  const FrameArea area = LevelArea(last_column);
  HideCursor();
  std::vector<Image> sides;
  for (const std::string_view level : {before, after}) {
    PutLevel(level);
    ComposeFrame();
    // Copied out now, as the next round composes into the same buffer.
    sides.push_back(AreaImage(Buffer, area, scale, false, marks));
  }
  const LabelFont font(kLabelPixels * scale, warnings);
  const int width = sides[0].width;
  std::vector<Image> names;
  for (const std::string* name : {&before_name, &after_name})
    names.push_back(font.Draw({{*name, kNameColour, kNameLines}}, width, kLabelBackground));
  Image image;
  // Frame, side, frame, side, frame: sides of 100 with a frame of 4 make 212, with left edges at 4
  // and 108.
  image.width = kFrameWidth + 2 * (width + kFrameWidth);
  image.height = kFrameWidth + names[0].height + sides[0].height + kFrameWidth;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  // The whole picture is filled first; what the pasted parts leave uncovered is the frame.
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = kFrameGrey.r;
    image.pixels[i + 1] = kFrameGrey.g;
    image.pixels[i + 2] = kFrameGrey.b;
  }
  for (int side = 0; side < 2; ++side) {
    const int left = kFrameWidth + side * (width + kFrameWidth);
    Paste(names[side], image, left, kFrameWidth);
    Paste(sides[side], image, left, kFrameWidth + names[side].height);
  }
  return image;
}

}  // namespace tavro::level_tool

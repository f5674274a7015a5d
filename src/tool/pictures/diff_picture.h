#pragma once
// A picture of a change: the two levels side by side, each level's own area as a sheet shows
// it, with every changed cell and both cells of every moved start outlined, and the file
// names on top.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tool/common/markers.h"
#include "tool/pictures/picture_style.h"
#include "tool/pictures/png.h"

namespace tavro::level_tool {

// The outline of a change, apart from every tile's colour and every finding's for any eye
// (the finding colours say why).
inline constexpr Rgb kChangeColour{214, 200, 247};

// The cells that differ from the level file bytes `before` to `after`, and for each start
// that moved the cell it left and the cell it went to; in reading order, each once.
std::vector<Cell> ChangedCells(std::string_view before, std::string_view after);

// The picture, each pixel `scale` times as wide and tall; with no usable font, without the
// names, as one line on `warnings` says. Draws in the frame buffer and leaves `after` in the
// model.
Image DiffPicture(std::string_view before, std::string_view after, const std::string& before_name,
                  const std::string& after_name, int scale, std::ostream& warnings);

}  // namespace tavro::level_tool

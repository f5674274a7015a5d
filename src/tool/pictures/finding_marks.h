#pragma once
// How pictures show what check finds: each kind of finding in a colour of its own that no
// tile's colour comes close to, for any eye, so that a mark never passes for a tile, and a
// legend that says which is which.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tool/forms/check.h"
#include "tool/pictures/label_font.h"
#include "tool/pictures/level_picture.h"

namespace tavro::level_tool {

struct FindingStyle {
  FindingKind kind;
  Rgb colour;
  std::string_view legend;
};

const std::array<FindingStyle, 4>& FindingStyles();
Rgb ColourOf(FindingKind kind);

// The cells of the findings that have one, outlined in their kind's colour.
std::vector<CellMark> MarksOf(const CheckReport& report);

// A set of kinds, for the legend to show only those met.
using KindSet = unsigned;
KindSet KindsOf(const CheckReport& report);

// The legend of the kinds in `kinds`: a swatch and its words for each, as many to a row as
// fit in `width`; an empty picture for none, and with no font.
Image Legend(const LabelFont& font, KindSet kinds, int width, int scale, Rgb background);

// The findings' count as the labels word it: "no findings", "1 finding", "3 findings".
std::string FindingCount(std::size_t n);

}  // namespace tavro::level_tool

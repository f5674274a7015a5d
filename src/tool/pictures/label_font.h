#pragma once
// Text under the pictures, in DejaVu Sans (fonts-dejavu-core), with fontconfig's fallback for
// characters the font lacks. The drawing is done by the label module (label_module.h), loaded
// from beside the program the first time a picture needs text.

#include <iosfwd>
#include <memory>
#include <vector>

#include "tool/pictures/label_module.h"
#include "tool/pictures/png.h"

namespace tavro::level_tool {

class LabelFont {
 public:
  // Text `pixels` tall (the font's size in pixels). With no usable font, one line on
  // `warnings` says so, and the labels are left out: every text is 0 pixels tall. A module
  // that cannot be loaded is a ToolError.
  LabelFont(int pixels, std::ostream& warnings);
  ~LabelFont();
  LabelFont(const LabelFont&) = delete;
  LabelFont& operator=(const LabelFont&) = delete;

  // The height of one line of text, in pixels; 0 with no font.
  int LineHeight() const;

  // The lines top to bottom, each given its max_lines of room, on `background`, as an RGB
  // picture `width` wide and just as tall as that room.
  Image Draw(const std::vector<TextLine>& lines, int width, Rgb background) const;
  // One line from the left, on a picture as wide as the text and a line tall.
  Image DrawOne(const TextLine& line, Rgb background) const;

 private:
  std::unique_ptr<LabelDrawer> drawer_;  // null with no font
};

}  // namespace tavro::level_tool

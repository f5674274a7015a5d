#pragma once
// Text under the pictures, drawn by Pango and Cairo in DejaVu Sans (fonts-dejavu-core), with
// fontconfig's fallback for characters the font lacks. Rendering is fixed here, grey
// antialiasing and no hinting, so that a picture does not depend on the user's font settings.

#include <memory>
#include <string>
#include <vector>

#include "tool/pictures/picture_style.h"
#include "tool/pictures/png.h"

namespace tavro::level_tool {

struct TextLine {
  std::string text;  // UTF-8
  Rgb colour;
  int max_lines = 1;  // wrapped between words (or inside one too long), the middle left out
                      // past this
};

class LabelFont {
 public:
  // Text `pixels` tall (the font's size in pixels).
  explicit LabelFont(int pixels);
  ~LabelFont();
  LabelFont(const LabelFont&) = delete;
  LabelFont& operator=(const LabelFont&) = delete;

  // The height of one line of text, in pixels.
  int LineHeight() const { return line_height_; }

  // The lines top to bottom, each given its max_lines of room, on `background`, as an RGB
  // picture `width` wide and just as tall as that room.
  Image Draw(const std::vector<TextLine>& lines, int width, Rgb background) const;
  // One line from the left, on a picture as wide as the text and a line tall.
  Image DrawOne(const TextLine& line, Rgb background) const;

 private:
  struct Cairo;
  std::unique_ptr<Cairo> cairo_;
  int line_height_ = 0;
};

}  // namespace tavro::level_tool

#pragma once
// What tavro-level and its label module share. The module draws text with Pango's FreeType
// backend; it is a shared object of its own, loaded only when a picture has text, so that a
// call that draws none starts without the font libraries (LabelFont in label_font.h loads
// it). Both sides come from one build: the module tells its version, and a module of another
// is refused.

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

// One font at one size.
class LabelDrawer {
 public:
  virtual ~LabelDrawer() = default;
  // The height of one line of text, in pixels; more than 0.
  virtual int LineHeight() const = 0;
  // The lines top to bottom, each given its max_lines of room, on `background`, as an RGB
  // picture `width` wide and just as tall as that room.
  virtual Image Draw(const std::vector<TextLine>& lines, int width, Rgb background) const = 0;
  // The width of the line's text on one line, in pixels, its last pixel included.
  virtual int Width(const TextLine& line) const = 0;
};

// The module's entry points, C symbols so that they are found by name.
// const char* TavroLabelsVersion(): the version of the build the module comes from.
inline constexpr const char* kLabelsVersionSymbol = "TavroLabelsVersion";
using LabelsVersion = const char* (*)();
// LabelDrawer* TavroNewLabelDrawer(int pixels, std::string* no_font): text `pixels` tall (the
// font's size in pixels); null when no usable font is found, with `no_font` saying why.
inline constexpr const char* kNewLabelDrawerSymbol = "TavroNewLabelDrawer";
using NewLabelDrawer = LabelDrawer* (*)(int pixels, std::string* no_font);

}  // namespace tavro::level_tool

#pragma once
// The HTML of the gallery's page.

#include <string>
#include <vector>

#include "tool/forms/check.h"

namespace tavro::level_tool {

struct GalleryEntry {
  std::string name;  // as the label shows it (label_name.h)
  std::string stem;  // the level's files are levels/STEM.png, .RAW, .LEV, .tmx
  CheckReport report;
  std::string no_map;  // why there is no Tiled map of it; empty when there is one
};

struct GalleryPicture {
  int width, height;  // of the PNG files
  int scale;          // the page shows them this many times as large
};

// The page, headed `title`, or by the levels' count when it is empty; a summary under the
// heading links to each level with findings.
std::string GalleryPage(const std::string& title, const std::vector<GalleryEntry>& entries,
                        const GalleryPicture& picture);

// Text in HTML: &, <, >, " and ' as references.
std::string HtmlText(std::string_view text);

}  // namespace tavro::level_tool

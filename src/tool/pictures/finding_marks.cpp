#include "tool/pictures/finding_marks.h"

#include <algorithm>

namespace tavro::level_tool {

namespace {

constexpr Rgb kLegendText{230, 230, 230};

KindSet Bit(FindingKind kind) { return 1u << static_cast<unsigned>(kind); }

void Fill(Image& image, int left, int top, int width, int height, Rgb colour) {
  for (int y = top; y < top + height; ++y) {
    std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + left) * 3;
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
    }
  }
}

}  // namespace

const std::array<FindingStyle, 4>& FindingStyles() {
  // Apart from every colour a tile or a start is drawn in, from the diff picture's outline
  // and from one another, to the colour-blind too. So few colours can be, and the light ones
  // go where they are seen most: the dark blue outlines a start, whose sprite draws the eye.
  // Each also sits off the palette's 6-bit steps.
  static const std::array<FindingStyle, 4> styles = {{
      {FindingKind::kUnreached, {184, 146, 245}, "pellet no path reaches"},
      {FindingKind::kStart, {0, 52, 146}, "start on a wall, off the grid or never placed"},
      {FindingKind::kCode, {8, 125, 147}, "code that draws nothing"},
      {FindingKind::kLevel, {247, 238, 154}, "about the whole level"},
  }};
  return styles;
}

Rgb ColourOf(FindingKind kind) {
  for (const FindingStyle& s : FindingStyles())
    if (s.kind == kind) return s.colour;
  return FindingStyles().back().colour;
}

std::vector<CellMark> MarksOf(const CheckReport& report) {
  std::vector<CellMark> marks;
  for (const Finding& f : report.findings)
    if (f.cell) marks.push_back({*f.cell, ColourOf(f.kind)});
  return marks;
}

KindSet KindsOf(const CheckReport& report) {
  KindSet kinds = 0;
  for (const Finding& f : report.findings) kinds |= Bit(f.kind);
  return kinds;
}

Image Legend(const LabelFont& font, KindSet kinds, int width, int scale, Rgb background) {
  const int line = font.LineHeight();
  // Without a font there are no words to say what a colour means.
  if (line == 0) return Image{};
  const int pad = 2 * scale, swatch = line - 2 * scale, gap = 4 * line / 3;
  struct Entry {
    Rgb colour;
    Image words;
  };
  std::vector<Entry> entries;
  // A finding about the whole level is written, not marked.
  for (const FindingStyle& s : FindingStyles())
    if (s.kind != FindingKind::kLevel && (kinds & Bit(s.kind)) != 0)
      entries.push_back({s.colour, font.DrawOne({std::string(s.legend), kLegendText}, background)});
  Image legend;
  if (entries.empty()) return legend;
  // Placed left to right, a new row where the next would not fit.
  std::vector<std::pair<int, int>> at;
  int x = pad, row = 0;
  for (const Entry& e : entries) {
    const int w = swatch + scale * 3 + e.words.width;
    if (x > pad && x + w > width - pad) {
      x = pad;
      ++row;
    }
    at.push_back({x, row});
    x += w + gap;
  }
  legend.width = width;
  legend.height = (row + 1) * line + 2 * pad;
  legend.pixels.resize(static_cast<std::size_t>(legend.width) * legend.height * 3);
  Fill(legend, 0, 0, legend.width, legend.height, background);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int left = at[i].first, top = pad + at[i].second * line;
    const int s = std::min(swatch, width - left);
    if (s > 0) Fill(legend, left, top + scale, s, swatch, entries[i].colour);
    if (left + swatch + scale * 3 < width)
      Paste(entries[i].words, legend, left + swatch + scale * 3, top);
  }
  return legend;
}

std::string FindingCount(std::size_t n) {
  if (n == 0) return "no findings";
  return std::to_string(n) + (n == 1 ? " finding" : " findings");
}

}  // namespace tavro::level_tool

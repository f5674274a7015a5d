/*
 * Builds the page by appending to one string from top to bottom: head and style, heading and
 * summary, legend, then an article for each entry. Titles, names, stems and messages pass through
 * HtmlText on the way in, while numbers, colours and fixed markup go in directly. The links in the
 * summary and the ids of the articles are both made from an entry's stem, so the two must change
 * together. Nothing is read or written here: pictures and level files are named by relative paths
 * under levels/, and the caller has to put them there.
 */
#include "tool/gallery/gallery_page.h"

#include <cstdio>

#include "tool/pictures/finding_marks.h"

namespace tavro::level_tool {

namespace {

// Fixed-size pixels scaled by whole numbers, a grid of cards that wraps from one column at
// 360 pixels to many at 2560, and nothing wider than the screen.
constexpr const char* kStyle = R"CSS(
:root { color-scheme: dark; }
* { box-sizing: border-box; }
body { margin: 0; padding: 12px; background: #202020; color: #e6e6e6;
  font: 15px/1.4 "DejaVu Sans", sans-serif; }
h1 { font-size: 1.4em; margin: 0 0 8px; }
.summary { margin: 0 0 8px; }
.legend { margin: 0 0 12px; padding: 0; list-style: none; display: flex; flex-wrap: wrap;
  gap: 4px 16px; }
.swatch { display: inline-block; width: 0.9em; height: 0.9em; margin-right: 6px;
  vertical-align: -0.1em; }
main { display: grid; gap: 12px;
  grid-template-columns: repeat(auto-fill, minmax(min(100%, var(--card)), 1fr)); }
article { background: #000; padding: 8px; min-width: 0; overflow-wrap: anywhere; }
h2 { font-size: 1em; margin: 0 0 6px; }
img { display: block; image-rendering: pixelated; width: var(--shown); height: auto;
  max-width: 100%; }
p, ul { margin: 6px 0 0; }
ul { padding-left: 1.2em; }
a { color: #8cf; }
@media (max-width: 400px) { body { padding: 4px; } article { padding: 4px; } }
@media (min-width: 1800px) {
  :root { --card: calc(var(--shown) * 1.5 + 16px); }
  img { width: calc(var(--shown) * 1.5); }
}
)CSS";

// The buffer holds exactly one '#', six digits and the closing NUL, which suffices while each
// channel is 0 to 255: 255, 128, 0 gives "#ff8000".
std::string Hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Only 1 takes the singular, so zero reads "0 levels".
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Both kinds of quote are replaced, so the result can stand inside an attribute as well as between
// tags. Each input character is looked at once, so the ampersands this adds are not escaped again,
// and the bytes of UTF-8 text pass through unchanged.
std::string HtmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// "3 levels, 1 with findings: NAME (2 findings)", each name a link to its level on the page.
std::string Summary(const std::string& count, const std::vector<GalleryEntry>& entries) {
  std::string links;
  // Counts the entries with findings and also picks the separator: the first link follows ": ",
  // later ones ", ".
  std::size_t with = 0;
  for (const GalleryEntry& e : entries) {
    if (e.report.findings.empty()) continue;
    links += std::string(with++ == 0 ? ": " : ", ") + "<a href=\"#" + HtmlText(e.stem) + "\">" +
             HtmlText(e.name) + "</a> (" + FindingCount(e.report.findings.size()) + ")";
  }
  const std::string findings =
      with == 0 ? "none with findings" : std::to_string(with) + " with findings" + links;
  return "<p class=\"summary\">" + HtmlText(count) + ", " + findings + ".</p>\n";
}

}  // namespace

std::string GalleryPage(const std::string& title, const std::vector<GalleryEntry>& entries,
                        const GalleryPicture& picture) {
  // One size serves every picture on the page. A PNG 160 wide at scale 2 is shown 320 pixels wide,
  // and its card is 336, the extra 16 being the article's padding of 8 on each side.
  const int shown_width = picture.width * picture.scale;
  const int shown_height = picture.height * picture.scale;
  const std::string count = Plural(entries.size(), "level", "levels");
  const std::string& heading = title.empty() ? count : title;
  // The :root rule made here must come before kStyle: on wide screens kStyle sets --card again,
  // and of two equal rules the later one wins.
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      HtmlText(heading) +
      "</title>\n"
      // No icon to be fetched from anywhere.
      "<link rel=\"icon\" href=\"data:,\">\n<style>\n:root { --shown: " +
      std::to_string(shown_width) + "px; --card: " + std::to_string(shown_width + 16) + "px; }" +
      kStyle + "</style>\n</head>\n<body>\n";
  page +=
      "<h1>" + HtmlText(heading) + "</h1>\n" + Summary(count, entries) + "<ul class=\"legend\">\n";
  for (const FindingStyle& s : FindingStyles()) {
    // The legend leaves this kind out, but the lists of findings below do not filter by kind.
    if (s.kind == FindingKind::kLevel) continue;
    page += "<li><span class=\"swatch\" style=\"background: " + Hex(s.colour) + "\"></span>" +
            HtmlText(s.legend) + "</li>\n";
  }
  page += "</ul>\n<main>\n";
  for (const GalleryEntry& e : entries) {
    const std::string files = "levels/" + e.stem;
    // The alt text counts what MarksOf returns, the paragraph under the picture counts the
    // findings themselves, so the two numbers need not agree.
    const std::size_t marked = MarksOf(e.report).size();
    page += "<article id=\"" + HtmlText(e.stem) + "\">\n<h2>" + HtmlText(e.name) + "</h2>\n";
    page += "<img src=\"" + HtmlText(files) + ".png\" width=\"" + std::to_string(shown_width) +
            "\" height=\"" + std::to_string(shown_height) + "\" alt=\"Level " + HtmlText(e.name) +
            ": " + Plural(e.report.pellets, "pellet", "pellets") + ", " +
            Plural(marked, "finding", "findings") + " marked on its cells\">\n";
    page += "<p>" + Plural(e.report.pellets, "pellet", "pellets") + ", " +
            FindingCount(e.report.findings.size()) + "</p>\n";
    if (!e.report.findings.empty()) {
      page += "<ul>\n";
      for (const Finding& f : e.report.findings) {
        page += "<li>";
        // A finding without a cell is listed by its message alone; one with a cell starts like
        // "7,3: ".
        if (f.cell) page += std::to_string(f.cell->x) + "," + std::to_string(f.cell->y) + ": ";
        page += HtmlText(f.message) + "</li>\n";
      }
      page += "</ul>\n";
    }
    page += "<p><a href=\"" + HtmlText(files) + ".RAW\">level file</a> · <a href=\"" +
            HtmlText(files) + ".LEV\">assembler source</a> · ";
    // The .RAW and .LEV links are written for each entry, but the map's link only when no_map is
    // empty; otherwise the reason takes its place.
    page += e.no_map.empty() ? "<a href=\"" + HtmlText(files) + ".tmx\">Tiled map</a>"
                             : "no Tiled map: " + HtmlText(e.no_map);
    page += "</p>\n</article>\n";
  }
  page += "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace tavro::level_tool

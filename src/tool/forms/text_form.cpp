#include "tool/forms/text_form.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "level/level.h"
#include "platform/shown_text.h"
#include "platform/utf8.h"
#include "tool/common/markers.h"
#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace {

// How a cell of a tile is written: its sign, drawn as the tile is, and what follows it.
struct Sign {
  char32_t sign;
  char32_t after;  // a wall line that goes on to the right, or a space
};

constexpr char32_t kSolid = U'─';
constexpr char32_t kDouble = U'═';

// Entry n is code n, 0..23.
// clang-format off
constexpr auto kSigns = std::to_array<Sign>({
    {U' ', U' '},     // 0 empty
    {U'│', U' '},     // 1 solid wall, vertical
    {U'─', kSolid},   // 2 solid wall, horizontal
    {U'└', kSolid},   // 3 corner, top and right
    {U'┘', U' '},     // 4 corner, top and left
    {U'┌', kSolid},   // 5 corner, right and bottom
    {U'┐', U' '},     // 6 corner, left and bottom
    {U'├', kSolid},   // 7 T, top, right and bottom
    {U'┤', U' '},     // 8 T, top, left and bottom
    {U'┬', kSolid},   // 9 T, left, right and bottom
    {U'┴', kSolid},   // 10 T, left, right and top
    {U'.', U' '},     // 11 dot
    {U'╵', U' '},     // 12 wall end, top
    {U'╴', U' '},     // 13 wall end, left
    {U'╶', kSolid},   // 14 wall end, right
    {U'╷', U' '},     // 15 wall end, bottom
    {U'o', U' '},     // 16 power dot
    {U'║', U' '},     // 17 double wall, vertical
    {U'═', kDouble},  // 18 double wall, horizontal
    {U'╚', kDouble},  // 19 double corner, top and right
    {U'╝', U' '},     // 20 double corner, top and left
    {U'╔', kDouble},  // 21 double corner, right and bottom
    {U'╗', U' '},     // 22 double corner, left and bottom
    {U'┼', kSolid},   // 23 crossing
});
// clang-format on
static_assert(kSigns.size() == kLastCode + 1);

std::string Heading() {
  return "# Tavro level: " + std::to_string(kRows) + " rows of " + std::to_string(kColumns) +
         " cells, then the start markers (tavro-level text)\n";
}
// Over the cells of the rows below it.
constexpr std::string_view kRuler = "#   1 2 3 4 5 6 7 8 9 10  12  14  16  18  20\n";
constexpr std::string_view kBytesWord = "bytes";

std::string Utf8(std::u32string_view chars) {
  std::string out;
  for (const char32_t c : chars) AppendUtf8(out, c);
  return out;
}

int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// One line of the text, as characters, with where it is for messages.
class Line {
 public:
  Line(int number, std::u32string chars) : number_(number), chars_(std::move(chars)) {}
  int number() const { return number_; }
  const std::u32string& chars() const { return chars_; }

  // A ToolError about the character at index `at` (counted from 0).
  [[noreturn]] void Fail(std::size_t at, const std::string& message) const {
    throw ToolError(std::to_string(number_) + ":" + std::to_string(at + 1) + ": " + message);
  }

 private:
  int number_;
  std::u32string chars_;
};

// The lines that say something: no blank lines, no "#" comments; a CR before the line's end
// is dropped, for text that went through an editor of another system.
std::vector<Line> MeaningfulLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    std::u32string chars;
    for (std::string_view rest = raw; !rest.empty();) {
      const auto c = FrontUtf8Char(rest);
      if (!c)
        throw ToolError(std::to_string(number) + ":" + std::to_string(chars.size() + 1) +
                        ": a byte that is no UTF-8 character");
      chars.push_back(c->code);
      rest.remove_prefix(c->length);
    }
    const std::size_t first = chars.find_first_not_of(U' ');
    if (first == std::u32string::npos || chars[first] == U'#') continue;
    lines.emplace_back(number, std::move(chars));
  }
  return lines;
}

// A whole number of at most three digits at `at`, its end in `at`.
std::optional<int> NumberAt(const std::u32string& chars, std::size_t& at) {
  int value = 0;
  std::size_t digits = 0;
  while (at < chars.size() && chars[at] >= U'0' && chars[at] <= U'9' && digits < 4) {
    value = value * 10 + static_cast<int>(chars[at] - U'0');
    ++at;
    ++digits;
  }
  if (digits == 0 || digits == 4) return std::nullopt;
  return value;
}

void SkipSpaces(const std::u32string& chars, std::size_t& at) {
  while (at < chars.size() && chars[at] == U' ') ++at;
}

std::uint8_t CellCode(const Line& line, std::size_t at) {
  const char32_t a = line.chars()[at];
  const char32_t b = line.chars()[at + 1];
  // Escaped: a NUL, a control or a bidi character of the input reaches no terminal.
  const std::string shown = "'" + ShownText(Utf8(std::u32string{a, b})) + "'";
  if (HexDigit(a) >= 0 && HexDigit(b) >= 0) {
    const int code = HexDigit(a) * 16 + HexDigit(b);
    if (code <= kLastCode)
      line.Fail(at, shown + " is code " + std::to_string(code) + ", which is written '" +
                        CellText(static_cast<std::uint8_t>(code)) + "'");
    return static_cast<std::uint8_t>(code);
  }
  for (std::size_t code = 0; code < kSigns.size(); ++code) {
    if (kSigns[code].sign != a) continue;
    if (kSigns[code].after != b)
      line.Fail(at, shown + " is not a cell: code " + std::to_string(code) + " is written '" +
                        CellText(static_cast<std::uint8_t>(code)) + "'");
    return static_cast<std::uint8_t>(code);
  }
  line.Fail(at, shown + " is not a cell (the signs are listed in tavro-level(1))");
}

void ReadRow(const Line& line, int row) {
  const std::u32string& c = line.chars();
  std::size_t at = 0;
  SkipSpaces(c, at);
  const std::size_t number_at = at;
  const auto number = NumberAt(c, at);
  if (!number || *number != row)
    line.Fail(number_at, "row " + std::to_string(row) + " expected, its number first");
  SkipSpaces(c, at);
  if (at >= c.size() || c[at] != U'|') line.Fail(at, "'|' expected before the row's cells");
  ++at;
  const std::size_t cells_end = at + 2 * kColumns;
  if (c.size() < cells_end + 1 || c[cells_end] != U'|' ||
      c.find_first_not_of(U' ', cells_end + 1) != std::u32string::npos)
    line.Fail(std::min(c.size(), cells_end),
              "a row is " + std::to_string(kColumns) + " cells of two characters between two '|'");
  for (std::uint16_t x = 1; x <= kColumns; ++x, at += 2)
    Level(x, static_cast<std::uint16_t>(row)) = CellCode(line, at);
}

// "X,Y" at `at`.
std::pair<int, int> PairAt(const Line& line, std::size_t& at, const std::string& what) {
  const std::size_t begin = at;
  const auto x = NumberAt(line.chars(), at);
  if (!x || at >= line.chars().size() || line.chars()[at] != U',') line.Fail(begin, what);
  ++at;
  const auto y = NumberAt(line.chars(), at);
  if (!y) line.Fail(begin, what);
  return {*x, *y};
}

void ReadMarker(const Line& line, const Marker& m) {
  const std::u32string& c = line.chars();
  std::size_t at = 0;
  SkipSpaces(c, at);
  const std::u32string id(m.id.begin(), m.id.end());
  if (c.compare(at, id.size(), id) != 0 || (at + id.size() < c.size() && c[at + id.size()] != U' '))
    line.Fail(at, "the start of " + std::string(m.id) + " expected: " + std::string(m.id) +
                      " X,Y [bytes X,Y]");
  at += id.size();
  SkipSpaces(c, at);
  const std::size_t cell_at = at;
  const int last = StartCellOf(255);
  const std::string expected =
      "the start cell X,Y expected, columns and rows 1.." + std::to_string(last);
  const auto [x, y] = PairAt(line, at, expected);
  if (x < 1 || x > last || y < 1 || y > last) line.Fail(cell_at, expected);
  SkipSpaces(c, at);
  std::pair<int, int> bytes{(x - 1) * kGamePixelsPerCell, (y - 1) * kGamePixelsPerCell};
  if (at < c.size()) {
    const std::u32string word(kBytesWord.begin(), kBytesWord.end());
    if (c.compare(at, word.size(), word) != 0)
      line.Fail(at, "'bytes X,Y' or the line's end expected");
    at += word.size();
    SkipSpaces(c, at);
    const std::size_t bytes_at = at;
    bytes = PairAt(line, at, "the start bytes X,Y expected, each 0..255");
    if (bytes.first > 255 || bytes.second > 255)
      line.Fail(bytes_at, "the start bytes X,Y expected, each 0..255");
    const Cell on{StartCellOf(static_cast<std::uint8_t>(bytes.first)),
                  StartCellOf(static_cast<std::uint8_t>(bytes.second))};
    if (on != Cell{x, y})
      line.Fail(cell_at, "the bytes " + std::to_string(bytes.first) + "," +
                             std::to_string(bytes.second) + " lie on cell " + std::to_string(on.x) +
                             "," + std::to_string(on.y) + ", not " + std::to_string(x) + "," +
                             std::to_string(y) + " (leave the bytes out to move the start)");
    SkipSpaces(c, at);
    if (at < c.size()) line.Fail(at, "nothing expected after the start bytes");
  }
  m.x = static_cast<std::uint8_t>(bytes.first);
  m.y = static_cast<std::uint8_t>(bytes.second);
}

}  // namespace

std::string CellText(std::uint8_t code) {
  if (code > kLastCode) {
    constexpr char kHex[] = "0123456789ABCDEF";
    return {kHex[code >> 4], kHex[code & 15]};
  }
  return Utf8(std::u32string{kSigns[code].sign, kSigns[code].after});
}

std::string LevelAsText() {
  std::string out = Heading();
  out += kRuler;
  for (std::uint16_t y = 1; y <= kRows; ++y) {
    out += (y < 10 ? " " : "") + std::to_string(y) + " |";
    for (std::uint16_t x = 1; x <= kColumns; ++x) out += CellText(Level(x, y));
    out += "|\n";
  }
  for (const Marker& m : kMarkers) {
    const Cell c = StartCell(m);
    std::string line(m.id);
    line.resize(9, ' ');
    const std::string cell = std::to_string(c.x) + "," + std::to_string(c.y);
    line += std::string(5 - cell.size(), ' ') + cell;
    line += "  " + std::string(kBytesWord) + " " + std::to_string(m.x) + "," + std::to_string(m.y);
    out += line + "\n";
  }
  return out;
}

void LevelOfText(std::string_view text) {
  // A byte order mark, which some editors put first, says nothing in UTF-8: it is passed
  // over, as the reader of JSON maps passes it over.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<Line> lines = MeaningfulLines(text);
  const std::size_t wanted = kRows + kMarkers.size();
  auto missing = [&](std::size_t index) {
    // The text's last line.
    const auto after =
        std::count(text.begin(), text.end(), '\n') + (text.empty() || text.ends_with('\n') ? 0 : 1);
    const std::string what = index < kRows
                                 ? "row " + std::to_string(index + 1)
                                 : "the start of " + std::string(kMarkers[index - kRows].id);
    throw ToolError(std::to_string(after + 1) + ":1: the text ends where " + what +
                    " was expected");
  };
  for (std::size_t i = 0; i < wanted; ++i) {
    if (i >= lines.size()) missing(i);
    if (i < kRows)
      ReadRow(lines[i], static_cast<int>(i) + 1);
    else
      ReadMarker(lines[i], kMarkers[i - kRows]);
  }
  if (lines.size() > wanted) lines[wanted].Fail(0, "nothing expected after the start of ghost_d");
}

}  // namespace tavro::level_tool

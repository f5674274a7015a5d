#include "fuzz/reference.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "level/level.h"
#include "render/tile_patterns.h"

namespace tavro::fuzz {

namespace {

constexpr int kWidth = 320;

// The start marker: both sides and the bottom row, two eyes in row 1 and a mouth of
// columns 2..5 in rows 3 and 4.
bool MarkerPixel(int dx, int dy) {
  return dx == 0 || dx == 7 || dy == 7 || (dy == 1 && (dx == 2 || dx == 4)) ||
         ((dy == 3 || dy == 4) && dx >= 2 && dx <= 5);
}

// Dots and power dots have colours of their own; the other families are drawn in the base
// colour (walls 1..10), one above it (wall ends 12..15) or five above it (17..23).
int TileColour(int code, int base) {
  if (code == 11) return 25;
  if (code == 16) return 26;
  if (code <= 10) return base;
  if (code <= 15) return base + 1;
  return base + 5;
}

// The offsets from a tile's corner of the pixels each picture sets, for codes 1..23.
const std::array<std::vector<int>, 24>& PictureOffsets() {
  static const auto offsets = [] {
    std::array<std::vector<int>, 24> found;
    for (int code = 1; code <= 23; ++code)
      for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 8; ++dx)
          if (kTilePatterns[code - 1][dy][dx] == '#') found[code].push_back(dy * kWidth + dx);
    return found;
  }();
  return offsets;
}

void DrawTile(Frame& frame, int code, int left, int top, int base) {
  if (code < 1 || code > 23) return;  // no picture: the square keeps what it has
  const auto colour = static_cast<std::uint8_t>(TileColour(code, base));
  for (const int offset : PictureOffsets()[code]) frame[top * kWidth + left + offset] = colour;
}

// A start position in game pixels (12 to a cell) as the screen corner of its cell.
int MarkerCorner(std::uint8_t position) { return (position / 12 + 1) * 8; }

// What the unshifted digit row of a French keyboard types, for tiles 10 to 19.
constexpr auto kFrenchDigits =
    std::to_array<std::uint8_t>({'&', 0x82, '"', '\'', '(', '-', 0x8A, '_', 0x87, 0x85});
static_assert(kFrenchDigits.size() == 10);

}  // namespace

LevelBytes NewLevel() {
  LevelBytes level;
  for (int i = 0; i < 440; ++i) level.bytes[i] = 11;
  return level;
}

LevelBytes ProgramLevel() {
  LevelBytes level;
  for (std::size_t i = 0; i < kCells; ++i) level.bytes[i] = Level.cells[i];
  for (std::size_t k = 0; k < kStartBytes.size(); ++k) level.bytes[440 + k] = *kStartBytes[k];
  return level;
}

int EditorModel::Step(std::uint8_t character) {
  // A keystroke of byte 0 with no scan code behind it reads as 03h.
  std::uint8_t c = character == 0 ? 3 : character;
  if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 32);
  const auto place = [&](int marker) {
    level.start(2 * marker) = static_cast<std::uint8_t>((x - 1) * 12);
    level.start(2 * marker + 1) = static_cast<std::uint8_t>((y - 1) * 12);
  };
  switch (c) {
    case 'M': x = x < 20 ? x + 1 : x; break;
    case 'K': x = x > 1 ? x - 1 : x; break;
    case 'H': y = y > 1 ? y - 1 : y; break;
    case 'P': y = y < 22 ? y + 1 : y; break;
    case ';': place(0); break;
    case '<': place(1); break;
    case '=': place(2); break;
    case '>': place(3); break;
    case '?': place(4); break;
    case 'S':
      if (!directory_exists) return 3;  // path not found
      saved = level;
      break;
    case 'L':
      if (!directory_exists) return 3;
      if (!saved) return 2;  // file not found
      level = *saved;
      break;
    case 'Q': quit = true; break;
    case 'N': current = current < 23 ? current + 1 : current; break;
    case 'E': current = current > 0 ? current - 1 : current; break;
    case 0x0D: level.cell(x, y) = static_cast<std::uint8_t>(current); break;
    default:
      if (c >= '0' && c <= '9') current = c - '0';
      for (int i = 0; i < 10; ++i)
        if (c == kFrenchDigits[i]) current = 10 + i;
  }
  return 0;
}

Frame ComposeReference(const LevelBytes& level, int x, int y, int current) {
  Frame frame(64000, 0);
  for (int cx = 1; cx <= 20; ++cx)
    for (int cy = 1; cy <= 22; ++cy) DrawTile(frame, level.cell(cx, cy), 8 * cx, 8 * cy, 2);
  DrawTile(frame, current, 8 * x, 8 * y, 5);
  constexpr int kMarkerColours[5] = {10, 40, 50, 60, 70};  // the Mok, ghosts a to d
  for (int m = 0; m < 5; ++m) {
    const int left = MarkerCorner(level.start(2 * m)), top = MarkerCorner(level.start(2 * m + 1));
    for (int dy = 0; dy < 8; ++dy)
      for (int dx = 0; dx < 8; ++dx)
        if (MarkerPixel(dx, dy))
          frame[(top + dy) * kWidth + left + dx] = static_cast<std::uint8_t>(kMarkerColours[m] + 5);
  }
  return frame;
}

std::optional<ParsedSource> ParseSource(const std::string& text) {
  std::size_t at = 0;
  const auto literal = [&](std::string_view s) {
    if (text.compare(at, s.size(), s) != 0) return false;
    at += s.size();
    return true;
  };
  // Decimal digits, no sign, no leading zero but in "0", three digits at most.
  const auto number = [&](unsigned& value) {
    const std::size_t first = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 3)
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
    const std::size_t digits = at - first;
    return digits > 0 && !(digits > 1 && text[first] == '0') &&
           !(at < text.size() && text[at] >= '0' && text[at] <= '9');
  };
  ParsedSource source;
  if (!literal(" dc.b ") || !number(source.header[0])) return std::nullopt;
  for (int k = 1; k < 11; ++k)
    if (!literal(",") || !number(source.header[k])) return std::nullopt;
  for (auto& row : source.rows) {
    if (!literal("\r\n dc.b ")) return std::nullopt;
    for (unsigned& cell : row)
      if (!number(cell) || !literal(",")) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  return source;
}

bool SourceMatches(const ParsedSource& source, const LevelBytes& level) {
  unsigned pellets = 0;
  for (int i = 0; i < 440; ++i) pellets += level.bytes[i] == 11 || level.bytes[i] == 16;
  const std::array<unsigned, 11> header = {level.start(0), level.start(1), pellets,
                                           level.start(2), level.start(3), level.start(4),
                                           level.start(5), level.start(6), level.start(7),
                                           level.start(8), level.start(9)};
  if (source.header != header) return false;
  for (int y = 1; y <= 22; ++y)
    for (int x = 1; x <= 20; ++x)
      if (source.rows[y - 1][x - 1] != level.cell(x, y)) return false;
  return true;
}

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace tavro::fuzz

/*
 * Turns a level written as text into the 450 bytes of the binary file, one line at a time. Keyword
 * lines set start bytes and cells until "grid" switches to reading 22 rows; keywords are then
 * accepted again until "expect", after which lines are kept untouched. A malformed line throws
 * with the path and line number.
 */
#include "support/level_text.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace tavro::testing {

namespace {

constexpr std::string_view kCodeChars = "_|-LJr7><T^.uebnoH=KQFG+";  // index = code
// The order fixes the byte offsets: ghost_b is index 2, so its X and Y go to bytes 444 and 445.
constexpr auto kMarkerNames =
    std::to_array<std::string_view>({"mok", "ghost_a", "ghost_b", "ghost_c", "ghost_d"});
static_assert(kMarkerNames.size() == 5);

[[noreturn]] void Malformed(const std::string& path, int line, const std::string& why) {
  throw std::runtime_error(path + ":" + std::to_string(line) + ": " + why);
}

}  // namespace

LevelText ReadLevelText(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  LevelText level;
  level.raw.assign(450, '\0');
  enum { kHeader, kGrid, kExpect } part = kHeader;
  int row = 0;
  int number = 0;
  std::vector<std::pair<int, char>> cells;  // put in after the grid
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (part == kExpect) {
      level.expect.push_back(line);
      continue;
    }
    // Until 22 rows are in, each line is taken as a row, even one that is blank or starts with
    // '#'. After that, lines fall through to the keywords below.
    if (part == kGrid && row < 22) {
      if (line.size() != 20) Malformed(path, number, "a grid row has 20 cells");
      for (int x = 0; x < 20; ++x) {
        const std::size_t code = kCodeChars.find(line[x]);
        if (code == std::string_view::npos) Malformed(path, number, "unknown cell character");
        // Cells are stored column by column: the third character of the first row goes to byte 2 *
        // 22 + 0 = 44.
        level.raw[x * 22 + row] = static_cast<char>(code);
      }
      ++row;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "grid") {
      part = kGrid;
    } else if (word == "expect") {
      if (row != 22) Malformed(path, number, "the grid has 22 rows");
      part = kExpect;
    } else if (word == "start") {
      std::string name;
      int x = 0, y = 0;
      char comma = 0;
      words >> name >> x >> comma >> y;
      std::size_t m = 0;
      while (m < kMarkerNames.size() && kMarkerNames[m] != name) ++m;
      if (!words || comma != ',' || m == kMarkerNames.size())
        Malformed(path, number, "start NAME X,Y");
      level.raw[440 + 2 * m] = static_cast<char>(x);
      level.raw[441 + 2 * m] = static_cast<char>(y);
    } else if (word == "cell") {
      int x = 0, y = 0, code = 0;
      char comma = 0;
      words >> x >> comma >> y >> code;
      if (!words || comma != ',' || x < 1 || x > 20 || y < 1 || y > 22)
        Malformed(path, number, "cell X,Y CODE");
      // X and Y count from 1, so "cell 7,4 200" sets byte 6 * 22 + 3 = 135. It waits in the list
      // because a grid read later would overwrite it.
      cells.emplace_back((x - 1) * 22 + (y - 1), static_cast<char>(code));
    } else {
      Malformed(path, number, "unknown line");
    }
  }
  // Catches a file that ends before its grid is complete, including one with no "expect" line.
  if (row != 22) Malformed(path, number, "the grid has 22 rows");
  for (const auto& [offset, code] : cells) level.raw[offset] = code;
  return level;
}

}  // namespace tavro::testing

#pragma once
// A level as text, for people and for diffs: 22 rows of 20 cells of two characters each,
// walls drawn with box-drawing characters, then a line for each start marker. Every level,
// any byte in any cell or start byte, reads back to the same 450 bytes.
//
//   # Tavro level: 22 rows of 20 cells, then the start markers (tavro-level text)
//   #   1 2 3 4 5 6 7 8 9 10  12  14  16  18  20
//    1 |┌───────────────────────────────────────┐ |
//    2 |│ . . . . . . . o . . . . . . . . . . │ |
//   ...
//   mok      10,18  bytes 108,204
//
// A cell is its sign and a second character: a line that carries a wall on to the right
// ("─" or "═"), else a space. Codes without a tile (24..255) are two hexadecimal digits.

#include <string>
#include <string_view>

namespace tavro::level_tool {

// The level in the model as text.
std::string LevelAsText();

// Puts the level that `text` describes into the model, or refuses text that is not exactly
// one level with a ToolError that begins "LINE:COLUMN: ".
void LevelOfText(std::string_view text);

// A bloc code as one cell of the text: two characters.
std::string CellText(std::uint8_t code);

}  // namespace tavro::level_tool

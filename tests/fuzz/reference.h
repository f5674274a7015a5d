#pragma once
// An account of the editor written apart from the program, for the fuzz targets to hold the
// program against: a level as plain bytes, what each typed character does to the editor,
// the picture composed pixel by pixel, and the assembler source file read back. Only the
// tiles' pictures are shared with the program (its data table, which the tile tests check
// shape by shape); none of its code is called.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::fuzz {

// The 450 bytes of a binary level file: cell (X, Y) at (X - 1) * 22 + (Y - 1), then MokX,
// MokY, GaX, GaY, GbX, GbY, GcX, GcY, GdX, GdY.
struct LevelBytes {
  std::array<std::uint8_t, 450> bytes{};

  std::uint8_t& cell(int x, int y) { return bytes[(x - 1) * 22 + (y - 1)]; }
  std::uint8_t cell(int x, int y) const { return bytes[(x - 1) * 22 + (y - 1)]; }
  std::uint8_t& start(int k) { return bytes[440 + k]; }
  std::uint8_t start(int k) const { return bytes[440 + k]; }
  bool operator==(const LevelBytes&) const = default;
};

// A new level: every cell a dot, every start position 0.
LevelBytes NewLevel();

// The level the program holds now: its grid and start bytes.
LevelBytes ProgramLevel();

// The editor as a user sees it. Step takes one character as the keyboard delivers it and
// returns 0 when a frame follows, or the exit status when the character ends the program.
struct EditorModel {
  LevelBytes level = NewLevel();
  int x = 1, y = 1;  // the cursor's cell
  int current = 1;   // the selected tile
  bool quit = false;
  bool directory_exists = true;     // the level's directory is there
  std::optional<LevelBytes> saved;  // what NAME.RAW holds; nothing when there is none

  int Step(std::uint8_t character);
  // The level differs from the one last saved or loaded; a new level counts as saved.
  bool Unsaved() const { return level != saved.value_or(NewLevel()); }
};

using Frame = std::vector<std::uint8_t>;  // 64000 palette indices, 320 to a row

// The picture of a level with the cursor on (x, y) showing tile `current`.
Frame ComposeReference(const LevelBytes& level, int x, int y, int current);

// The header's eleven numbers and the grid of an assembler source file, or nothing when the
// text is not exactly a header line and 22 row lines of 20 numbers each.
struct ParsedSource {
  std::array<unsigned, 11> header{};
  std::array<std::array<unsigned, 20>, 22> rows{};  // rows[Y - 1][X - 1]
};
std::optional<ParsedSource> ParseSource(const std::string& text);

// True when the parsed file is the export of `level`: start bytes and pellets in the header,
// every cell in its row.
bool SourceMatches(const ParsedSource& source, const LevelBytes& level);

// Ends the fuzz run as a crash, with the reason, when `ok` is false.
void Require(bool ok, const char* what);

}  // namespace tavro::fuzz

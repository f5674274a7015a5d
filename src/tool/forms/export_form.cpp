/*
 * Turns a level into .LEV text by running the editor's own ExportLevel, whose output ToolFiles
 * keeps in memory, and turns such text back into a level. The way back reads the numbers loosely,
 * builds a level and exports it again; only an exact match is accepted. Both directions and the
 * stale check go through ExportOf, which replaces the level in the model.
 */
#include "tool/forms/export_form.h"

#include <filesystem>
#include <vector>

#include "files/export_level.h"
#include "level/level.h"
#include "tool/cli.h"
#include "tool/common/bounded_input.h"
#include "tool/common/input.h"

namespace tavro::level_tool {

namespace {

// The export's numbers: the Mok's two start bytes, the pellet count, the ghosts' eight
// start bytes, then the cells row by row.
constexpr std::size_t kHeaderNumbers = 11;
constexpr std::size_t kPelletsAt = 2;

// Any character that is not a digit only ends a number, so "12, ;7" gives 12 and 7; the layout is
// judged later by exporting again.
std::optional<std::vector<unsigned>> Numbers(std::string_view bytes) {
  std::vector<unsigned> numbers;
  bool in_number = false;
  for (const char c : bytes) {
    if (c >= '0' && c <= '9') {
      if (!in_number) numbers.push_back(0);
      in_number = true;
      numbers.back() = numbers.back() * 10 + static_cast<unsigned>(c - '0');
      // Checked at each digit, so the value never passes 9999 and cannot overflow.
      if (numbers.back() > 999) return std::nullopt;
    } else {
      in_number = false;
    }
  }
  if (numbers.size() != kHeaderNumbers + kCells) return std::nullopt;
  return numbers;
}

}  // namespace

std::string ExportOf(std::string_view level, ToolPlatform& platform) {
  PutLevel(level);
  StrFile1 = ShownOutput(kStandardStream);
  ExportLevel();
  // Only after ExportLevel, since the bytes are there once the file is closed.
  return platform.files().TakeCaptured();
}

std::optional<std::string> LevelOfExport(std::string_view bytes, ToolPlatform& platform) {
  if (bytes.size() > kMaxExportBytes) return std::nullopt;
  const auto numbers = Numbers(bytes);
  if (!numbers) return std::nullopt;
  std::string level(kCells + kStartBytes.size(), '\0');
  std::size_t start = kCells;
  for (std::size_t i = 0; i < kHeaderNumbers; ++i) {
    if (i == kPelletsAt) continue;  // follows from the cells
    // Numbers 0 and 1 land at kCells and kCells + 1, number 3 at kCells + 2. A number over 255 is
    // cut, 300 to 44, and so fails the comparison below.
    level[start++] = static_cast<char>((*numbers)[i]);
  }
  // The text runs row by row but the level is stored column by column, so CellIndex places each
  // number.
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      level[CellIndex(column + 1, row + 1)] = static_cast<char>(
          (*numbers)[kHeaderNumbers + static_cast<std::size_t>(row * kColumns + column)]);
  // Any number past a byte, any other spacing or separator, and the check fails here.
  if (ExportOf(level, platform) != bytes) return std::nullopt;
  return level;
}

std::optional<std::string> StaleExportBeside(const std::string& raw_path, std::string_view level,
                                             ToolPlatform& platform) {
  if (raw_path == kStandardStream) return std::nullopt;
  const std::string lev = WithoutExtension(raw_path, ".RAW");
  if (lev == raw_path) return std::nullopt;
  const std::string lev_path = lev + ".LEV";
  std::error_code ec;
  // With the error code given, a failed lookup counts as no file instead of throwing.
  if (!std::filesystem::exists(lev_path, ec)) return std::nullopt;
  RefuseUnlessOrdinary(lev_path);
  const std::string expected = ExportOf(level, platform);
  // The extra byte tells a file that starts with the export and then goes on from the export
  // itself.
  if (ReadBoundedInput(lev_path, expected.size() + 1) == expected) return std::nullopt;
  return lev_path;
}

}  // namespace tavro::level_tool

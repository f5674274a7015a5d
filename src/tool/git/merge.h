#pragma once
// A three-way merge of levels, unit by unit: each of the 440 cells is a unit, and so is each
// of the five start markers (its two start bytes together), since half a marker's move is a
// place nobody chose.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::level_tool {

// A unit of a level file: a cell, or a start marker (`marker` its place in kMarkers).
struct Unit {
  int x = 0;  // the cell's column and row, 1,1 at the top left; 0,0 for a marker
  int y = 0;
  std::optional<std::size_t> marker;
  bool operator==(const Unit&) const = default;
};

struct Conflict {
  Unit unit;
  std::string base, ours, theirs;  // the unit's bytes on each side
};

struct MergeResult {
  std::string level;                // 450 bytes: every clean unit merged, conflicts as ours
  std::vector<Conflict> conflicts;  // in reading order, cells before markers
};

// Merges the level files' bytes `ours` and `theirs`, both descended from `base`: a unit
// changed on one side takes that side, one changed alike on both takes it, one changed
// differently on each is a conflict and keeps ours.
MergeResult MergeLevels(std::string_view base, std::string_view ours, std::string_view theirs);

// "X,Y" for a cell, the marker's id ("mok", "ghost_a" ...) for a marker; nullopt for a name
// that is neither.
std::optional<Unit> ParseUnit(std::string_view name);
std::string UnitName(const Unit& unit);

// The unit's bytes in the level file `level`, and the level with them replaced.
std::string UnitBytes(std::string_view level, const Unit& unit);
void PutUnit(std::string& level, const Unit& unit, std::string_view bytes);

// The unit's bytes in words: "11 (dot)" for a cell, "10,18 (bytes 108,204)" for a marker.
std::string DescribeUnit(const Unit& unit, std::string_view bytes);

}  // namespace tavro::level_tool

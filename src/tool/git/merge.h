#pragma once
// A three-way merge of levels, unit by unit: each of the 440 cells is a unit, and so is each
// of the five start markers (its two start bytes together), since half a marker's move is a
// place nobody chose.

#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level.h"
#include "tool/common/markers.h"

namespace tavro::level_tool {

inline constexpr std::size_t kUnits = kCells + kMarkers.size();

// A unit of a level file: a cell, or a start marker (`marker` its place in kMarkers).
struct Unit {
  int x = 0;  // the cell's column and row, 1,1 at the top left; 0,0 for a marker
  int y = 0;
  std::optional<std::size_t> marker;
  bool operator==(const Unit&) const = default;
};

// The unit's place among the kUnits: cells as they are stored, then the markers.
std::size_t UnitIndex(const Unit& unit);
Unit UnitAt(std::size_t index);

// What two sides come from. When a history crosses itself, two sides have more than one
// merge base; the bases are merged into one first, and a unit that they settled differently
// is unsettled in it: no side can be said to have kept it, so only the two sides settling it
// alike settle it.
struct MergeBase {
  std::string level;  // 450 bytes; an unsettled unit holds the bytes of one of the bases
  std::bitset<kUnits> unsettled;
};

struct Conflict {
  Unit unit;
  std::string base, ours, theirs;  // the unit's bytes on each side; base empty if unsettled
};

struct MergeResult {
  std::string level;                // 450 bytes: every clean unit merged, conflicts as ours
  std::vector<Conflict> conflicts;  // in reading order, cells before markers
};

// Merges the level files' bytes `ours` and `theirs`, both descended from `base`: a unit
// changed on one side takes that side, one changed alike on both takes it, one changed
// differently on each is a conflict and keeps ours. A unit unsettled in the base is a
// conflict unless both sides hold it alike.
MergeResult MergeLevels(const MergeBase& base, std::string_view ours, std::string_view theirs);

// Two merge bases `ours` and `theirs`, descended from `base`, merged into one: what
// MergeLevels would take, except that a conflict, and any unit unsettled on a side or in the
// base that the two sides do not hold alike, is unsettled.
MergeBase MergeBases(const MergeBase& base, const MergeBase& ours, const MergeBase& theirs);

// A merge base with unsettled units as a file: a line that says what it is, the cells row by
// row as two hex digits each, "??" where unsettled, and a line for each marker. It is no
// level file, so that nothing could load it as one; ReadMergeBase takes only what
// WriteMergeBase writes.
std::string WriteMergeBase(const MergeBase& base);
std::optional<MergeBase> ReadMergeBase(std::string_view bytes);
inline constexpr std::string_view kMergeBaseHeading =
    "tavro-level merge base: \"??\" is a unit the merge bases settled differently\n";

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

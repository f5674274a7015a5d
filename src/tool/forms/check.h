#pragma once
// What a level designer wants to know before playing a level: codes that draw nothing,
// start markers off the grid, on a wall or never placed, pellets the Mok cannot reach.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tool/common/markers.h"

namespace tavro::level_tool {

// What a finding is about, for the pictures that mark it.
enum class FindingKind { kLevel, kCode, kStart, kUnreached };

struct Finding {
  std::optional<Cell> cell;  // none when the finding is about the level as a whole
  std::string message;
  FindingKind kind = FindingKind::kLevel;
  bool operator==(const Finding&) const = default;
};

struct CheckReport {
  std::vector<Finding> findings;  // empty for a clean level
  unsigned pellets = 0;           // dots and power dots
};

// The cells of the model's level that the Mok can reach from its start, moving up, down, left
// and right through cells that are not walls (the grid's edge is closed), column by column as
// the grid stores them; none when its start is off the grid or on a wall.
std::array<bool, kCells> CellsTheMokReaches();

// Checks the level in the model.
CheckReport CheckLevel();

}  // namespace tavro::level_tool

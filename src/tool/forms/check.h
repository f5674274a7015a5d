#pragma once
// What a level designer wants to know before playing a level: codes that draw nothing,
// start markers off the grid, on a wall or never placed, pellets the Mok cannot reach.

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

// Checks the level in the model.
CheckReport CheckLevel();

}  // namespace tavro::level_tool

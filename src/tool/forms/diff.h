#pragma once
// What changed from one level to another: cells, in reading order, then start markers.

#include <ostream>
#include <string_view>

namespace tavro::level_tool {

// Writes one line for each changed cell ("X,Y: old -> new", with the codes' meanings) and
// each moved start marker, from the level file bytes `before` to `after`; true when there
// was any.
bool DiffLevels(std::string_view before, std::string_view after, std::ostream& out);

}  // namespace tavro::level_tool

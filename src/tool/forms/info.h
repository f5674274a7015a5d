#pragma once
// A description of the level in the model: the cell of each start marker, how many cells
// hold each code, and the pellet count.

#include <ostream>

namespace tavro::level_tool {

void DescribeLevel(std::ostream& out);

}  // namespace tavro::level_tool

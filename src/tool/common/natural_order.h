#pragma once
// The order a designer reads level names in: LEVEL1, LEVEL2 ... LEVEL10, where a shell's
// glob gives LEVEL1, LEVEL10, LEVEL2.

#include <string>
#include <string_view>
#include <vector>

namespace tavro::level_tool {

// Compares names as runs of digits and runs of anything else: a run of digits against one
// of digits by its number, so that "9" comes before "10"; any other byte by its value. Where
// the numbers are equal, fewer leading zeros come first ("7" before "07"); names that differ
// in nothing else are in byte order, so that the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

// The names sorted that way; equal names keep their order.
std::vector<std::string> NaturalSorted(std::vector<std::string> names);

}  // namespace tavro::level_tool

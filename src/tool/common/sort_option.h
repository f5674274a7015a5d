#pragma once
// --sort: the order in which a command that shows several levels together takes them.

#include <string>
#include <vector>

#include "tool/command_run.h"

namespace tavro::level_tool {

// The inputs in natural order (natural_order.h), the default, so that LEVEL10 follows
// LEVEL9 whatever order a shell's glob gave; with "--sort given", as given.
std::vector<std::string> SortedInputs(const Run& run);

}  // namespace tavro::level_tool

#pragma once
// The commands between levels and their text form, and the difference of two levels.

#include "tool/command_run.h"

namespace tavro::level_tool {

int Text(const Run& run);
int FromText(const Run& run);
int Diff(const Run& run);

}  // namespace tavro::level_tool

#pragma once
// The commands for levels kept in git: the three-way merge, its driver's form, and taking
// single cells or start markers from another level to settle a conflict.

#include <string_view>

#include "tool/command_run.h"

namespace tavro::level_tool {

int Merge(const Run& run);
int Take(const Run& run);

extern const std::string_view kMergeHelp, kTakeHelp;

}  // namespace tavro::level_tool

#pragma once
// check and info, as text for people or as one JSON document for scripts (--format json).

#include "tool/command_run.h"

namespace tavro::level_tool {

int CheckCommand(const Run& run);
int InfoCommand(const Run& run);

}  // namespace tavro::level_tool

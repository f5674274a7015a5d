#pragma once
// A level to begin with: a wall around the grid, pellets the Mok can reach and the five
// starts placed, so that it passes check and opens in the editor at once; or the walls and
// starts of a level the designer already has.

#include <string_view>

#include "tool/command_run.h"

namespace tavro::level_tool {

// What new --help prints.
extern const std::string_view kNewHelp;

// Writes NAME.RAW and NAME.LEV, refusing a name whose files are there already unless --force.
int NewLevel(const Run& run);

}  // namespace tavro::level_tool

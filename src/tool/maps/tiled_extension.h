#pragma once
// tavro-level install-tiled: the Tiled extension that came with tavro-level, linked into the
// user's Tiled extension folder.

#include <string_view>

#include "tool/command_run.h"

namespace tavro::level_tool {

int InstallTiled(const Run& run);
std::string_view InstallTiledHelp();

}  // namespace tavro::level_tool

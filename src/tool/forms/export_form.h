#pragma once
// The assembler source file (.LEV) as export writes it, in both directions: a .LEV says
// everything a level file does, so one that export wrote can be read back to its level.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tool/common/tool_platform.h"

namespace tavro::level_tool {

// Far above any export: a number is at most three digits, and there are 451 of them.
inline constexpr std::size_t kMaxExportBytes = 4096;

// The .LEV that the editor's export writes for the level file's bytes `level`. The level
// is left in the model.
std::string ExportOf(std::string_view level, ToolPlatform& platform);

// The level file whose export is exactly `bytes`; nullopt for anything else, however close.
std::optional<std::string> LevelOfExport(std::string_view bytes, ToolPlatform& platform);

// For a level file read from `raw_path`, the NAME.LEV beside it when it is there and is not
// byte for byte the export of `level` (which is put in the model); nullopt otherwise.
std::optional<std::string> StaleExportBeside(const std::string& raw_path, std::string_view level,
                                             ToolPlatform& platform);

}  // namespace tavro::level_tool

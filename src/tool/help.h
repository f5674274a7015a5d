#pragma once
// What tavro-level --help and COMMAND --help print: complete enough to be the manual.

#include <string_view>

namespace tavro::level_tool {

std::string_view ToolHelp();
std::string_view VersionText();

// What COMMAND --help prints for each command.
extern const std::string_view kExportHelp, kRenderHelp, kCheckHelp, kInfoHelp, kToTmxHelp,
    kToJsonHelp, kFromTmxHelp, kFromJsonHelp, kTextHelp, kFromTextHelp, kDiffHelp, kSheetHelp,
    kGalleryHelp;

}  // namespace tavro::level_tool

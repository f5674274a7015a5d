#pragma once
// The commands that read levels and write what the editor makes of them: the export, the
// picture, the description and the sheet of many levels.

#include <string>

#include "tool/command_run.h"

namespace tavro::level_tool {

int Export(const Run& run, const std::string& input);
int Render(const Run& run, const std::string& input);
// Where each writes what it makes of `input`.
std::string ExportOutput(const Run& run, const std::string& input);
std::string RenderOutput(const Run& run, const std::string& input);
int Info(const Run& run, const std::string& input);
int Sheet(const Run& run);

}  // namespace tavro::level_tool

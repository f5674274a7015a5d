#pragma once
// A contact sheet: several levels' pictures in one, in rows of a given number of columns,
// each in a thin frame with a label under it (its file name, its pellets and findings) and
// its findings marked, and a legend of the marks at the foot. The picture is written a band
// of rows at a time, so that what it holds does not grow with the number of levels.

#include <string>
#include <vector>

#include "tool/command_run.h"

namespace tavro::level_tool {

struct SheetOptions {
  int columns = 4;
  int scale = 1;
  bool aspect = false;
  bool screen = false;   // the editor's whole picture instead of the level's own area
  bool findings = true;  // marks, counts and legend
};

// Draws the levels `files` in that order into the PNG `output`, and then prints where each one
// lies ("ROW,COLUMN: NAME", from 1,1 at the top left). Every level is read before anything is
// written: each that cannot be is reported, and the status is 2 with nothing written.
int WriteSheet(const Run& run, const std::vector<std::string>& files, const SheetOptions& options,
               const std::string& output);

}  // namespace tavro::level_tool

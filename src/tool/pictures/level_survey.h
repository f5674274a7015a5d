#pragma once
// The first pass of a picture of several levels (a sheet, a gallery): every level is read
// before anything is drawn or written, so that one unreadable level stops the picture before
// it begins, and what the layout needs to know of all the levels is known.

#include <optional>
#include <string>
#include <vector>

#include "level/level.h"
#include "tool/command_run.h"
#include "tool/pictures/finding_marks.h"

namespace tavro::level_tool {

struct LevelSurvey {
  int last_column = kColumns;  // the rightmost column a start of any level is drawn on
  // With findings: the kinds met, and the most findings without a cell of any one level.
  KindSet kinds = 0;
  int placeless = 0;
};

// Reads each of `files` through `levels`. Every level that cannot be read is named on
// standard error, as the other commands name theirs, and then there is no survey (status 2).
std::optional<LevelSurvey> SurveyLevels(const Run& run, LevelReader& levels,
                                        const std::vector<std::string>& files, bool findings);

}  // namespace tavro::level_tool

/*
 * Loads each level once to gather what a picture of them all must leave room for: the widest
 * marker column and, when `findings` is set, the kinds met and the most findings without a cell.
 */
#include "tool/pictures/level_survey.h"

#include <algorithm>

#include "tool/forms/check.h"
#include "tool/pictures/level_picture.h"

namespace tavro::level_tool {

std::optional<LevelSurvey> SurveyLevels(const Run& run, LevelReader& levels,
                                        const std::vector<std::string>& files, bool findings) {
  LevelSurvey survey;
  const int status = ForEachInput(run, files, [&](const std::string& file) {
    levels.Load(file);
    survey.last_column = std::max(survey.last_column, LastMarkerColumn());
    if (!findings) return 0;
    const CheckReport report = CheckLevel();
    survey.kinds |= KindsOf(report);
    // A maximum, not a sum: levels with 2, 5 and 1 such findings give 5.
    survey.placeless =
        std::max(survey.placeless,
                 static_cast<int>(std::count_if(report.findings.begin(), report.findings.end(),
                                                [](const Finding& f) { return !f.cell; })));
    return 0;
  });
  // A failed run yields no survey, not a partial one.
  if (status != 0) return std::nullopt;
  return survey;
}

}  // namespace tavro::level_tool

/*
 * The --sort value picks the order of a run's input files; an absent option counts as "natural",
 * and an unknown word is a UsageError.
 */
#include "tool/common/sort_option.h"

#include "tool/common/natural_order.h"

namespace tavro::level_tool {

std::vector<std::string> SortedInputs(const Run& run) {
  const std::string* value = run.Value("sort");
  if (value == nullptr || *value == "natural") return NaturalSorted(run.line.files);
  if (*value == "given") return run.line.files;
  throw UsageError(run.line_command + ": --sort is natural or given, not '" + *value + "'");
}

}  // namespace tavro::level_tool

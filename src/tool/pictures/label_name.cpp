/*
 * Shortens an input's path to its last component for display, falling back to the whole path when
 * that component is empty.
 */
#include "tool/pictures/label_name.h"

#include <filesystem>

#include "tool/common/input.h"
#include "tool/common/quote.h"

namespace tavro::level_tool {

std::string LabelName(const std::string& file) {
  if (file == kStandardStream) return ShownInput(file);
  const std::string name = std::filesystem::path(file).filename().string();
  return ShownWhole(name.empty() ? file : name);
}

}  // namespace tavro::level_tool

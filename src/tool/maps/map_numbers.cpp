/*
 * Reads a map's number fields from text with std::from_chars and words the refusals, which readers
 * holding a value in another form call directly. The whole text must be the number, so a blank, a
 * leading "+" or anything left over is refused.
 */
#include "tool/maps/map_numbers.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "tool/common/quote.h"
#include "tool/common/tool_error.h"

namespace tavro::level_tool {

void RefuseWholeNumber(std::string_view shown, bool too_large, std::string_view what) {
  throw ToolError(std::string(what) + " is " + std::string(shown) +
                  (too_large ? ", out of range (" + std::to_string(INT_MIN) + " to " +
                                   std::to_string(INT_MAX) + ")"
                             : ", not a whole number"));
}

void RefuseCoordinate(std::string_view shown, std::string_view what) {
  throw ToolError(std::string(what) + " is " + std::string(shown) + ", not a finite number");
}

int WholeNumberText(std::string_view text, std::string_view what) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use: "20.0" gives 20 with ptr at the ".". A
  // number counts as too large only when nothing follows its digits.
  if (text.empty() || ec != std::errc() || ptr != end)
    RefuseWholeNumber(Quoted(text), ec == std::errc::result_out_of_range && ptr == end, what);
  return value;
}

double CoordinateText(std::string_view text, std::string_view what) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars also accepts "inf" and "nan", hence the last test.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
    RefuseCoordinate(Quoted(text), what);
  return value;
}

}  // namespace tavro::level_tool

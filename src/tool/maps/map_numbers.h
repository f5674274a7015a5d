#pragma once
// The numbers of a map, read the same way in both formats: a whole-number field holds a whole
// number written as one ("20", not "20.0" or "2e1") that fits an int, a coordinate holds a
// finite number, and a tile number one that fits 32 bits. A refusal quotes the number as the
// map writes it and says what was expected.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::level_tool {

// `what` names the field for the message, e.g. "the map's \"width\"".
int WholeNumberText(std::string_view text, std::string_view what);
double CoordinateText(std::string_view text, std::string_view what);

// The refusals, for a reader that has the value in another form than text; `shown` is the
// value as the message shows it, and `too_large` tells a whole number that does not fit.
[[noreturn]] void RefuseWholeNumber(std::string_view shown, bool too_large, std::string_view what);
[[noreturn]] void RefuseCoordinate(std::string_view shown, std::string_view what);

}  // namespace tavro::level_tool

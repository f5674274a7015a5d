/*
 * Both parsers share one template over std::from_chars, which ignores the locale and skips no
 * leading spaces.
 */
#include "tool/common/numbers.h"

#include <charconv>

namespace tavro::level_tool {

namespace {

template <typename T>
std::optional<T> Parse(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // An overflow sets `ec`: 4294967296 is refused as unsigned, and 2147483648 as a 32-bit int.
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint32_t> ParseUnsigned(std::string_view text) {
  return Parse<std::uint32_t>(text);
}
std::optional<int> ParseInt(std::string_view text) { return Parse<int>(text); }

}  // namespace tavro::level_tool

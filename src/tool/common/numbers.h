#pragma once
// Whole numbers from text, all of the text or nothing: "12x" and "" are not numbers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavro::level_tool {

std::optional<std::uint32_t> ParseUnsigned(std::string_view text);
std::optional<int> ParseInt(std::string_view text);

}  // namespace tavro::level_tool

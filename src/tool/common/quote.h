#pragma once
// Text from an input, as a message shows it: in double quotes, cut after a few dozen
// characters so that a message stays one readable line whatever the input holds, and escaped
// as everything the program shows from outside is (ShownText).

#include <string>
#include <string_view>

namespace tavro::level_tool {

inline constexpr std::size_t kQuotedCharacters = 40;

// "text", or "the first 40 characters..." when it is longer.
std::string Quoted(std::string_view text);
// The same without the quotes, for text that a message puts in quotes of its own.
std::string Shown(std::string_view text);
// All of it, escaped the same way, for a label that has room of its own.
std::string ShownWhole(std::string_view text);

}  // namespace tavro::level_tool

#pragma once
// Text from outside (a file's name, a path line of a copy, a row of an input) as the program
// shows it on a terminal: every control character, bidirectional formatting character and
// byte that is no UTF-8 written as \xNN byte by byte, so that nothing it holds can move the
// cursor, forge a line or turn the rest of the line around.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro {

// The text escaped; cut after `max_characters` characters with "..." when it is longer.
std::string ShownText(std::string_view text, std::size_t max_characters = std::string::npos);

}  // namespace tavro

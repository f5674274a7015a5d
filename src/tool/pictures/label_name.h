#pragma once
// A level's name as a picture writes it.

#include <string>

namespace tavro::level_tool {

// The file's own name without its folders, any byte shown (quote.h's escapes, uncut);
// "standard input" for "-".
std::string LabelName(const std::string& file);

}  // namespace tavro::level_tool

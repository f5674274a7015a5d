#pragma once
// A word at start for whoever names a level by one of its files: tab completion offers
// LEVEL1.RAW, and the editor, which adds .RAW and .LEV to the name it is given, would then
// show the empty level of LEVEL1.RAW.RAW as if the work were gone.

#include <string>
#include <string_view>

namespace tavro {

// The line, newline included, for an argument that ends in .RAW or .LEV in any case: which
// files the argument edits, and the command that edits the files of the name without its
// suffix. Empty for any other argument.
std::string NameHintLine(std::string_view argument);

// Writes that line on standard error when a file of exactly the argument's name exists.
void HintWhenNameIsAFile(std::string_view argument);

// The line, newline included, for an argument that looks like an option (-h, --help, -V,
// --version, ...): the editor has none, so the argument names the level all the same, and
// `tavro --help` followed by S would otherwise write --help.RAW without a word. Empty for an
// argument that does not begin with '-', and for "-" alone.
std::string OptionHintLine(std::string_view argument);

// Writes that line on standard error.
void HintWhenNameLooksLikeAnOption(std::string_view argument);

}  // namespace tavro

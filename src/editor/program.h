#pragma once
// Program entry and shutdown: the whole run of the editor, from the command line to the
// farewell line.

#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// Runs the program on its arguments (the program's name not included) and ends it.
[[noreturn]] void ProgramEntry(const std::vector<std::string>& args);

// The level model's start state for the level named `argument`: every start position 0,
// the two file names, the cursor on cell (1, 1), Quit false, tile 1 selected, all dots.
void InitialiseModel(std::string_view argument);

}  // namespace tavro

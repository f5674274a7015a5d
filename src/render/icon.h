#pragma once
// The program's icon: the Mok's start marker as the editor draws it, in its palette index on
// black, each sprite pixel a square block of the icon's.

#include <cstdint>
#include <vector>

namespace tavro {

// size x size palette indices, row by row; size a multiple of the sprite's 8.
std::vector<std::uint8_t> IconIndices(int size);

}  // namespace tavro

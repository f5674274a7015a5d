#pragma once
// The binary level file, StrFile2: the 440 cells of the grid as they lie in memory, column
// by column, then the ten start bytes in the model's order; 450 bytes and nothing else.
// Any failure ends the program with its error number.

#include "platform/files.h"

namespace tavro {

// The binary level file's variable; closed between commands.
extern BlockFile F;

// Writes the grid and the start bytes to StrFile2.
void SaveLevel();
// Reads StrFile2 into the grid and the start bytes, every byte as it is. The cursor,
// Current and Quit are left alone.
void LoadLevel();

}  // namespace tavro

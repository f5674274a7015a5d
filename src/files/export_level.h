#pragma once
// The assembler source file, StrFile1, that the game's build includes: a header line
//   " dc.b " MokX,MokY,pellets,GaX,GaY,GbX,GbY,GcX,GcY,GdX,GdY
// then one line for each of the 22 grid rows, " dc.b " and the row's 20 cells each followed
// by a comma. CR LF stands before each row line only; nothing follows the last comma.
// Any failure ends the program with its error number.

#include "platform/files.h"

namespace tavro {

// The assembler source file's variable; closed between commands.
extern TextFile TF;

// Writes StrFile1 from the grid and the start bytes; pellets are the cells of 11 and 16.
void ExportLevel();

}  // namespace tavro

#include "files/binary_level.h"

#include "level/level.h"

namespace tavro {

BlockFile F;

void SaveLevel() {
  BindFile(F, StrFile2);
  CreateFile(F, 1);
  CheckIO();
  WriteBlock(F, Level.cells.data(), kCells);
  CheckIO();
  for (const std::uint8_t* b : kStartBytes) {
    WriteBlock(F, b, 1);
    CheckIO();
  }
  CloseFile(F);
  CheckIO();
}

// Every failure ends the program, so the file is read straight into the live model.
void LoadLevel() {
  BindFile(F, StrFile2);
  OpenFile(F, 1);
  CheckIO();
  ReadBlock(F, Level.cells.data(), kCells);
  CheckIO();
  for (std::uint8_t* b : kStartBytes) {
    ReadBlock(F, b, 1);
    CheckIO();
  }
  CloseFile(F);
  CheckIO();
}

}  // namespace tavro

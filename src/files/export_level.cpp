#include "files/export_level.h"

#include <span>

#include "level/level.h"

namespace tavro {

TextFile TF;

namespace {

constexpr std::string_view kPrefix = " dc.b ";
constexpr char kSeparator = ',';

}  // namespace

void ExportLevel() {
  std::uint16_t pellets = 0;
  for (I = 1; I <= kColumns; ++I)
    for (J = 1; J <= kRows; ++J)
      if (IsPellet(Level(I, J))) pellets = Add16(pellets, 1);

  BindFile(TF, StrFile1);
  CreateFile(TF);
  CheckIO();
  WriteText(TF, kPrefix);
  WriteNumber(TF, MokX);
  WriteChar(TF, kSeparator);
  WriteNumber(TF, MokY);
  WriteChar(TF, kSeparator);
  WriteNumber(TF, pellets);
  CheckIO();
  // The ghosts' start bytes, after the Mok's and the count.
  for (const std::uint8_t* b : std::span(kStartBytes).subspan(2)) {
    WriteChar(TF, kSeparator);
    WriteNumber(TF, *b);
  }
  CheckIO();
  // The file lists the grid row by row: I runs over the rows, J over the columns.
  for (I = 1; I <= kRows; ++I) {
    EndLine(TF);
    CheckIO();
    WriteText(TF, kPrefix);
    CheckIO();
    for (J = 1; J <= kColumns; ++J) {
      WriteNumber(TF, Level(J, I));
      WriteChar(TF, kSeparator);
      CheckIO();
    }
  }
  CloseFile(TF);
  CheckIO();
}

}  // namespace tavro

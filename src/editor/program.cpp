#include "editor/program.h"

#include "editor/edit_level.h"
#include "editor/recovery.h"
#include "level/level.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/video.h"
#include "render/frame_buffer.h"

namespace tavro {

namespace {

void WriteUsage() {
  WriteConsoleLine("Tavro v0.5\xE1 by the Tavro developers");
  WriteConsoleLine("Syntax is : TAVRO <file>");
  WriteConsoleLine("Example   : TAVRO LEVEL1");
}

}  // namespace

void InitialiseModel(std::string_view argument) {
  for (std::uint8_t* b : kStartBytes) *b = 0;
  // Unlike DOS: [whole-names] the names are used whole. On DOS they were cut to 255
  // characters and the file calls cut them to 79; here a cut name would silently name
  // another file, and a long argument could make both names one file, so that the export
  // overwrote the level.
  StrFile1 = std::string(argument) + ".LEV";
  StrFile2 = std::string(argument) + ".RAW";
  Edit_X = 1;
  Edit_Y = 1;
  Quit = false;
  Current = 1;
  for (I = 1; I <= kColumns; ++I)
    for (J = 1; J <= kRows; ++J) Level(I, J) = kDot;
  ResetRecovery();
}

void ProgramEntry(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    WriteUsage();
    Halt(0);
  }
  Buffer = GetMem(kBufferSize);
  InitialiseModel(args[0]);
  StartRecovery(args[0]);
  SetGraphicsMode(args[0]);
  EditLevel();
  SetTextMode();
  FreeMem(Buffer, kBufferSize);
  WriteConsoleLine("Thanks for using Tavro . e-mail : tavro@example.org");
  Halt(0);
}

}  // namespace tavro

#include "platform/console.h"

#include "platform/cp437.h"
#include "platform/platform.h"

namespace tavro {

// Unlike DOS: [terminal] the console is the terminal, which takes UTF-8.
void WriteConsole(std::string_view cp437) {
  InstalledPlatform().console->Write(Cp437ToUtf8(cp437));
}

// Unlike DOS: [line-ends] a console line ends with LF alone, as a Linux terminal wants.
void EndConsoleLine() { InstalledPlatform().console->Write("\n"); }

void WriteConsoleLine(std::string_view cp437) {
  WriteConsole(cp437);
  EndConsoleLine();
}

}  // namespace tavro

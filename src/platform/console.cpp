#include "platform/console.h"

#include "platform/cp437.h"
#include "platform/platform.h"

namespace tavro {

void WriteConsole(std::string_view cp437) {
  InstalledPlatform().console->Write(Cp437ToUtf8(cp437));
}

// DOS ends a console line with CR LF; a Linux terminal wants LF alone.
void EndConsoleLine() { InstalledPlatform().console->Write("\n"); }

void WriteConsoleLine(std::string_view cp437) {
  WriteConsole(cp437);
  EndConsoleLine();
}

}  // namespace tavro

#include "posix/posix_console.h"

#include <unistd.h>

#include "posix/posix_io.h"

namespace tavro {

// The console never fails on DOS; a terminal that has gone away loses the text.
void PosixConsole::Write(std::string_view utf8) { (void)WriteAll(STDOUT_FILENO, utf8); }

}  // namespace tavro

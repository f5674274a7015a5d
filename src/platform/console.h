#pragma once
// The console: the terminal the editor was started from. The program writes code page 437
// bytes; the host receives them as UTF-8 text, each line ended by the host's newline.

#include <string_view>

namespace tavro {

class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // UTF-8 text, on the terminal when the call returns.
  virtual void Write(std::string_view utf8) = 0;
};

void WriteConsole(std::string_view cp437);
void EndConsoleLine();
// The text followed by the end of the line.
void WriteConsoleLine(std::string_view cp437);

}  // namespace tavro

// The tavro-level program: the command-line companion of the editor (tool/commands.h).

#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tool/commands.h"

int main(int argc, char** argv) {
  // Progress is for a person at a terminal: a pipe or a log gets none.
  const int status = tavro::level_tool::RunTool(std::vector<std::string>(argv + 1, argv + argc),
                                                std::cout, std::cerr, isatty(STDOUT_FILENO) == 1,
                                                isatty(STDERR_FILENO) == 1 ? &std::cerr : nullptr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "tavro-level: cannot write the output\n";
    return 2;
  }
  return status;
}

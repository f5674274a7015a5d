// The tavro-level program: the command-line companion of the editor (tool/commands.h).

#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tool/commands.h"

int main(int argc, char** argv) {
  const int status = tavro::level_tool::RunTool(std::vector<std::string>(argv + 1, argv + argc),
                                                std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "tavro-level: cannot write the output\n";
    return 2;
  }
  return status;
}

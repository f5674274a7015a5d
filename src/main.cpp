#include <string>
#include <vector>

#include "editor/program.h"
#include "platform/host/host_platform.h"

int main(int argc, char** argv) {
  tavro::InstallHostPlatform();
  // Unlike DOS: [arguments] the shell has split the command line, so "my level" is one.
  tavro::ProgramEntry(std::vector<std::string>(argv + 1, argv + argc));
}

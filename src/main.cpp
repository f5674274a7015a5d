#include <string>
#include <vector>

#include "editor/program.h"
#include "host/host_platform.h"
#include "posix/posix_name_hint.h"

int main(int argc, char** argv) {
  tavro::InstallHostPlatform();
  // Unlike DOS: [arguments] the shell has split the command line, so "my level" is one.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1) {
    tavro::HintWhenNameLooksLikeAnOption(args[0]);
    tavro::HintWhenNameIsAFile(args[0]);
  }
  tavro::ProgramEntry(args);
}

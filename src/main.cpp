#include <string>
#include <vector>

#include "editor/program.h"
#include "platform/host/host_platform.h"

int main(int argc, char** argv) {
  tavro::InstallHostPlatform();
  tavro::ProgramEntry(std::vector<std::string>(argv + 1, argv + argc));
}

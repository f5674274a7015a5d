#include "platform/platform.h"

namespace tavro {

namespace {
Platform installed;
}

void InstallPlatform(const Platform& p) { installed = p; }

const Platform& InstalledPlatform() { return installed; }

}  // namespace tavro

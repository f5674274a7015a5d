/*
 * Keeps the one installed set of host pointers; installing another drops any half-read extended
 * key.
 */
#include "platform/platform.h"

#include "platform/keyboard.h"

namespace tavro {

namespace {
Platform installed;
}

void InstallPlatform(const Platform& p) {
  installed = p;
  ResetKeyboard();
}

const Platform& InstalledPlatform() { return installed; }

}  // namespace tavro

#include "platform/process.h"

#include <cstdlib>

#include "platform/fatal.h"
#include "platform/platform.h"

namespace tavro {

std::uint8_t* GetMem(std::size_t size) {
  std::uint8_t* block = InstalledPlatform().process->Allocate(size);
  if (block == nullptr) RunError(kErrorHeapOverflow);
  return block;
}

void FreeMem(std::uint8_t* block, std::size_t size) {
  InstalledPlatform().process->Release(block, size);
}

void Halt(int status) {
  InstalledPlatform().process->Exit(status);
  std::abort();  // a host whose Exit came back has broken its promise
}

}  // namespace tavro

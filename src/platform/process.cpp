#include "platform/process.h"

#include <cstdlib>
#include <utility>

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

namespace {
void (*pending_last_words)() = nullptr;
}

// The program may have something to say on its way out: where unsaved changes are kept.
void SetLastWords(void (*last_words)()) { pending_last_words = last_words; }

void Halt(int status) {
  // Taken before it runs, so that a failure inside it cannot run it again.
  if (void (*last_words)() = std::exchange(pending_last_words, nullptr)) last_words();
  InstalledPlatform().process->Exit(status);
  std::abort();  // a host whose Exit came back has broken its promise
}

}  // namespace tavro

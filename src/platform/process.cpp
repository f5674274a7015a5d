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

// Unlike DOS: the program has something to say on its way out, the recovery copy's place.
void SetLastWords(void (*last_words)()) { pending_last_words = last_words; }

void Halt(int status) {
  // Taken before it runs, so that a failure inside it cannot run it again.
  if (void (*last_words)() = std::exchange(pending_last_words, nullptr)) last_words();
  InstalledPlatform().process->Exit(status);
  std::abort();  // a host whose Exit came back has broken its promise
}

}  // namespace tavro

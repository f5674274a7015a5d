#pragma once
// Process services: memory for the frame buffer, standard output, and ending the program.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavro {

class ProcessHost {
 public:
  virtual ~ProcessHost() = default;
  // nullptr when the host has too little memory.
  virtual std::uint8_t* Allocate(std::size_t size) = 0;
  virtual void Release(std::uint8_t* block, std::size_t size) = 0;
  // Unbuffered: the bytes have left the program when the call returns.
  virtual void WriteStdout(std::string_view bytes) = 0;
  // Ends the program at once: nothing is flushed, closed or restored.
  [[noreturn]] virtual void Exit(int status) = 0;
};

// The heap block of `size` bytes, or fatal error 203 when memory is short.
std::uint8_t* GetMem(std::size_t size);
void FreeMem(std::uint8_t* block, std::size_t size);

// The one way out of the program, on every path. The last words, when set, run first, once.
[[noreturn]] void Halt(int status);
// What the program has to say on its way out, whichever way that is; nullptr for nothing.
void SetLastWords(void (*last_words)());

}  // namespace tavro

#pragma once
// Memory from the C heap, standard output and _exit.

#include "platform/process.h"

namespace tavro {

// Makes writing to the standard streams safe wherever they lead: a pipe whose reader has gone
// gives an error instead of killing the program with SIGPIPE, and a closed stream is opened
// on /dev/null, so that no file the program opens later takes its place and receives the
// console's text. Call once, first thing.
void GuardStandardStreams();

// Memory from the C heap, for every host that runs the program's code.
class HeapProcess : public ProcessHost {
 public:
  std::uint8_t* Allocate(std::size_t size) override;
  void Release(std::uint8_t* block, std::size_t size) override;
};

class PosixProcess final : public HeapProcess {
 public:
  void WriteStdout(std::string_view bytes) override;
  [[noreturn]] void Exit(int status) override;
};

}  // namespace tavro

#pragma once
// The console on the terminal: standard output, written at once.

#include "platform/console.h"

namespace tavro {

class PosixConsole final : public ConsoleHost {
 public:
  void Write(std::string_view utf8) override;
};

}  // namespace tavro

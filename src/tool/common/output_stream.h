#pragma once
// An output written as it is made, for pictures too large to be held whole: through the same
// safe file layer as WriteOutputs, so that the file takes its name only once it is complete,
// or to standard output for "-".

#include <string>
#include <string_view>

#include "platform/files.h"
#include "tool/command_run.h"

namespace tavro::level_tool {

class OutputStream {
 public:
  OutputStream(const Run& run, std::string name);
  // Without Finish, a file is thrown away and the old one stays.
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void Write(std::string_view bytes);
  // Puts the file in place.
  void Finish();

 private:
  // Runs a step of the file layer; its failure becomes the tool's, naming the file.
  template <typename F>
  void Step(F&& f);

  const Run& run_;
  std::string name_;
  BlockFile file_;
};

}  // namespace tavro::level_tool

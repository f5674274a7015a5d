#pragma once
// An output written as it is made, for pictures too large to be held whole: an OutputFile, so
// that the file takes its name only once it is complete, or standard output for "-".

#include <memory>
#include <string>
#include <string_view>

#include "tool/command_run.h"
#include "tool/common/output_file.h"

namespace tavro::level_tool {

class OutputStream {
 public:
  OutputStream(const Run& run, const std::string& name);

  void Write(std::string_view bytes);
  // Puts the file in place; without it, the file is thrown away and the old one stays.
  void Finish();

 private:
  const Run& run_;
  std::unique_ptr<OutputFile> file_;  // none for standard output
};

}  // namespace tavro::level_tool

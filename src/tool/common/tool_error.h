#pragma once
// A failure of the tool's own (a bad command line, a file it cannot read or represent): the
// message goes to standard error after "tavro-level: ", and the tool ends with status 2.

#include <stdexcept>
#include <string>

namespace tavro::level_tool {

struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The command line itself is wrong: the message is followed by a hint to the help.
struct UsageError : ToolError {
  using ToolError::ToolError;
};

}  // namespace tavro::level_tool

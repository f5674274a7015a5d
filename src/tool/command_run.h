#pragma once
// What every command of tavro-level works with: its parsed line, its streams and platform,
// and the shared ways of reading its inputs and writing its outputs.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/cli.h"
#include "tool/common/progress.h"
#include "tool/common/tool_error.h"
#include "tool/common/tool_platform.h"

namespace tavro::level_tool {

// One run of one command.
struct Run {
  const CommandLine& line;
  std::ostream& out;
  std::ostream& err;
  bool out_is_terminal;
  ToolPlatform& platform;
  std::string line_command;  // the command's name, for messages
  std::ostream* progress;    // standard error when it is a terminal, else null

  const std::string& File() const { return line.files[0]; }
  const std::string* Value(std::string_view option) const {
    const auto it = line.values.find(option);
    return it != line.values.end() ? &it->second : nullptr;
  }

  // Where the output made from `input` goes: -o's file, or the default name in -o's
  // directory, or without -o the default name beside the input; standard output for an
  // input from standard input.
  std::string Output(const std::string& input, const std::string& default_name) const;

  static bool NamesDirectory(const std::string& name);
};

// A ToolError of the reader or converter of `file`, with the file's name in front.
template <typename F>
auto Naming(std::string_view file, F&& f) {
  try {
    return f();
  } catch (const ToolError& e) {
    throw ToolError(std::string(file) + ": " + e.what());
  }
}

void RefuseOverwrite(const std::string& input, const std::string& output);
// Before anything is written: no two of a command's outputs may come to one file, by the same
// name, through links, or through "." and "..", and none goes through a link that is not the
// user's own. Standard output ("-") is no file.
void RefuseCollisions(const Run& run, const std::vector<std::string>& outputs);

// A device, pipe, terminal or descriptor (/dev/stdout): what is written to it goes into it,
// and nothing can be put in its place or beside it. False for standard output ("-") and for a
// name that cannot be looked up, whose write will say why.
bool IsWrittenInPlace(const Run& run, const std::string& name);

// As compressors do: binary bytes on a terminal help nobody and may upset it.
void RefuseBinaryOnTerminal(const Run& run, const std::string& output, std::string_view what);

// Reads the level `file` (or standard input for "-") into the editor's model.
void LoadInput(const Run& run, const std::string& file);

// Loads levels into the editor's model as LoadInput does, for a command that goes through its
// inputs more than once: a file is read again each time, standard input only the first time.
class LevelReader {
 public:
  explicit LevelReader(const Run& run) : run_(run) {}
  void Load(const std::string& file);

 private:
  const Run& run_;
  std::optional<std::string> standard_input_;
};

// The bytes as whole files (OutputFile), or to standard output for "-". Each file is written under
// a temporary name, and none takes its place until all are written; they go in place from the last
// to the first, so that the first, which names the others (a map, a tile set), is in place only
// once they are. On any failure, those already in place that are new are removed again: the set is
// there whole or not at all.
void WriteOutputs(const Run& run, const std::vector<std::pair<std::string, std::string>>& files);
void WriteOutput(const Run& run, const std::string& file, std::string bytes);

// The bytes the editor's own code `write` writes, into memory, for the file named in
// `name_variable`.
std::string EditorOutput(std::string& name_variable, void (*write)(), const Run& run);

// The editor's own code `write` writing the file `file` (named in `name_variable`), or
// standard output for "-", as WriteOutput does.
void WriteWithEditor(const Run& run, std::string& name_variable, const std::string& file,
                     void (*write)());

// Each input in turn: the failure of one is reported and the others still done; the status
// is the worst.
int ForEachInput(const Run& run, const std::function<int(const std::string&)>& each);
// The same over `inputs`, the command's files in an order of its own.
int ForEachInput(const Run& run, const std::vector<std::string>& inputs,
                 const std::function<int(const std::string&)>& each);

// --scale, 1 when not given.
int ScaleOption(const Run& run);

}  // namespace tavro::level_tool

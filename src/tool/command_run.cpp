#include "tool/command_run.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include <sys/stat.h>

#include "platform/shown_text.h"
#include "tool/common/input.h"
#include "tool/common/numbers.h"
#include "tool/common/output_file.h"

namespace tavro::level_tool {

namespace {

// The message in ScaleOption spells this limit out, so the two must change together.
constexpr int kMaxScale = 16;

}  // namespace

std::string Run::Output(const std::string& input, const std::string& default_name) const {
  const std::string* o = Value("output");
  if (o == nullptr) return input == kStandardStream ? std::string(kStandardStream) : default_name;
  if (*o == kStandardStream || !NamesDirectory(*o)) return *o;
  // A directory needs a file name from the input: "-o out/" with the default "maps/a.LEV" gives
  // "out/a.LEV", but standard input offers none.
  if (input == kStandardStream)
    throw UsageError(line_command +
                     ": standard input has no name to name the output after; "
                     "give -o FILE");
  return (std::filesystem::path(*o) / std::filesystem::path(default_name).filename()).string();
}

bool Run::NamesDirectory(const std::string& name) {
  std::error_code ec;
  // A trailing slash counts as a directory even when none is there; with ec, a name that cannot be
  // looked up is no directory instead of an exception.
  return name.ends_with('/') || std::filesystem::is_directory(name, ec);
}

void RefuseOverwrite(const std::string& input, const std::string& output) {
  if (input == kStandardStream || output == kStandardStream) return;
  std::error_code ec;
  if (std::filesystem::equivalent(input, output, ec))
    throw ToolError(ShownOutput(output) + ": is the input file; give another name with -o");
}

void RefuseCollisions(const Run& run, const std::vector<std::string>& outputs) {
  const FileCalls& calls = run.platform.files().host().calls;
  // Each output is found once, and known by the file it comes to and, when that is there, by
  // its device and inode (a hard link, a bind mount); outputs of one key are one file.
  std::unordered_map<std::string, std::vector<std::size_t>> by_path;
  std::map<std::pair<dev_t, ino_t>, std::vector<std::size_t>> by_inode;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i] == kStandardStream) continue;
    int error = 0;
    const OutputPlace place = FindOutputPlace(calls, outputs[i], error);
    // A name that cannot be looked up is left to the write, which says why.
    if (error != 0) continue;
    struct stat st = place.st;
    const bool known =
        place.descriptor >= 0 ? calls.fstat(place.descriptor, &st) == 0 : place.exists;
    by_path[place.descriptor >= 0 ? "/dev/fd/" + std::to_string(place.descriptor) : place.path]
        .push_back(i);
    if (known) by_inode[{st.st_dev, st.st_ino}].push_back(i);
  }
  // The pair named is the one a walk over every pair, in order, would meet first: the first
  // output that has another, with the first of those.
  std::optional<std::pair<std::size_t, std::size_t>> first;
  const auto look = [&](const std::vector<std::size_t>& same) {
    if (same.size() > 1 && (!first || std::pair(same[0], same[1]) < *first))
      first = {same[0], same[1]};
  };
  for (const auto& [path, same] : by_path) look(same);
  for (const auto& [inode, same] : by_inode) look(same);
  if (first)
    throw ToolError(ShownText(outputs[first->first]) + " and " + ShownText(outputs[first->second]) +
                    " are one file; give each output a name of its own");
}

bool IsWrittenInPlace(const Run& run, const std::string& name) {
  if (name == kStandardStream) return false;
  int error = 0;
  const OutputPlace place = FindOutputPlace(run.platform.files().host().calls, name, error);
  return error == 0 && IsWrittenInPlace(place);
}

void RefuseBinaryOnTerminal(const Run& run, const std::string& output, std::string_view what) {
  if (output == kStandardStream && run.out_is_terminal)
    throw UsageError(run.line_command + ": " + std::string(what) +
                     " not written to a terminal; redirect standard output or give -o FILE");
}

void LoadInput(const Run& run, const std::string& file) {
  PutLevel(ReadLevelInput(file, run.platform.files()));
}

void LevelReader::Load(const std::string& file) {
  if (file != kStandardStream) return LoadInput(run_, file);
  // Standard input can be read through just once, so its level is kept and put back into the model
  // at each later Load; named files are read again each time.
  if (!standard_input_) standard_input_ = ReadLevelInput(file, run_.platform.files());
  PutLevel(*standard_input_);
}

void WriteOutputs(const Run& run, const std::vector<std::pair<std::string, std::string>>& files) {
  const FileCalls& calls = run.platform.files().host().calls;
  std::vector<std::unique_ptr<OutputFile>> outputs;
  for (const auto& [name, bytes] : files) {
    if (name == kStandardStream) continue;
    outputs.push_back(std::make_unique<OutputFile>(calls, name));
    outputs.back()->Write(bytes);
  }
  std::string unsynced;  // the first file in place whose folder could not be synced
  for (std::size_t at = outputs.size(); at-- > 0;) {
    try {
      outputs[at]->Place();
    } catch (const ToolError& e) {
      // In place: the set stays whole, and the message says how far it can be trusted.
      if (outputs[at]->in_place()) {
        if (unsynced.empty())
          unsynced = std::string(e.what()) +
                     " while syncing its folder; the file is in place but may not survive a "
                     "power cut";
        continue;
      }
      // Those of the set already in place that are new go again, so that none is left naming
      // a file that is not there; the rest are given up as their owners go.
      for (std::size_t i = at + 1; i < outputs.size(); ++i)
        if (!outputs[i]->existed()) (void)calls.unlink(outputs[i]->target().c_str());
      throw;
    }
  }
  for (const auto& [name, bytes] : files)
    if (name == kStandardStream)
      run.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!unsynced.empty()) throw ToolError(unsynced);
}

void WriteOutput(const Run& run, const std::string& file, std::string bytes) {
  WriteOutputs(run, {{file, std::move(bytes)}});
}

std::string EditorOutput(std::string& name_variable, void (*write)(), const Run& run) {
  OnFile(name_variable, write);
  return run.platform.files().TakeCaptured();
}

void WriteWithEditor(const Run& run, std::string& name_variable, const std::string& file,
                     void (*write)()) {
  name_variable = ShownOutput(file);
  WriteOutput(run, file, EditorOutput(name_variable, write, run));
}

int ForEachInput(const Run& run, const std::function<int(const std::string&)>& each) {
  return ForEachInput(run, run.line.files, each);
}

int ForEachInput(const Run& run, const std::vector<std::string>& inputs,
                 const std::function<int(const std::string&)>& each) {
  int worst = 0;
  Progress progress(inputs.size() > 1 ? run.progress : nullptr, run.line_command, inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // What the file prints goes on a line of its own, where the terminal shows both.
    if (run.out_is_terminal) progress.Wipe();
    try {
      worst = std::max(worst, each(inputs[i]));
    } catch (const UsageError&) {
      // A usage error ends the whole run, while a ToolError below costs one input: it is reported,
      // counts as 2, and the next input follows.
      throw;
    } catch (const ToolError& e) {
      // Flushed first, so that output already printed comes before the message where both streams
      // share a terminal.
      run.out.flush();
      progress.Wipe();
      run.err << "tavro-level: " << e.what() << "\n";
      worst = 2;
    }
    if (run.out_is_terminal) run.out.flush();
    progress.Done(i + 1);
  }
  return worst;
}

int ScaleOption(const Run& run) {
  const std::string* value = run.Value("scale");
  if (value == nullptr) return 1;
  const auto n = ParseInt(*value);
  if (!n || *n < 1 || *n > kMaxScale)
    throw UsageError(run.line_command + ": --scale must be a whole number from 1 to 16, not '" +
                     *value + "'");
  return *n;
}

}  // namespace tavro::level_tool

#include "tool/command_run.h"

#include <algorithm>
#include <filesystem>

#include "files/binary_level.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tool/input.h"
#include "tool/numbers.h"

namespace tavro::level_tool {

namespace {

constexpr int kMaxScale = 16;

// Runs the editor's code on `file`; its fatal error becomes the tool's, naming the file.
void OnFile(std::string_view file, const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalExit& e) {
    throw ToolError(FatalMessage(e, file));
  }
}

}  // namespace

std::string Run::Output(const std::string& input, const std::string& default_name) const {
  const std::string* o = Value("output");
  if (o == nullptr) return input == kStandardStream ? std::string(kStandardStream) : default_name;
  if (*o == kStandardStream || !NamesDirectory(*o)) return *o;
  if (input == kStandardStream)
    throw UsageError(line_command +
                     ": standard input has no name to name the output after; "
                     "give -o FILE");
  return (std::filesystem::path(*o) / std::filesystem::path(default_name).filename()).string();
}

bool Run::NamesDirectory(const std::string& name) {
  std::error_code ec;
  return name.ends_with('/') || std::filesystem::is_directory(name, ec);
}

void RefuseOverwrite(const std::string& input, const std::string& output) {
  if (input == kStandardStream || output == kStandardStream) return;
  std::error_code ec;
  if (std::filesystem::equivalent(input, output, ec))
    throw ToolError(output + ": is the input file; give another name with -o");
}

void RefuseBinaryOnTerminal(const Run& run, const std::string& output, std::string_view what) {
  if (output == kStandardStream && run.out_is_terminal)
    throw UsageError(run.line_command + ": " + std::string(what) +
                     " not written to a terminal; redirect standard output or give -o FILE");
}

void LoadInput(const Run& run, const std::string& file) {
  PutLevel(ReadLevelInput(file, run.platform.files()));
}

void WriteOutputs(const Run& run, const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<BlockFile> vars(files.size());
  std::size_t at = 0;
  try {
    for (; at < files.size(); ++at) {
      if (files[at].first == kStandardStream) continue;
      BlockFile& f = vars[at];
      const std::string_view bytes = files[at].second;
      BindFile(f, files[at].first);
      CreateFile(f, 1);
      CheckIO();
      for (std::size_t done = 0; done < bytes.size(); done += 0xFFFF) {
        const std::size_t n = std::min<std::size_t>(0xFFFF, bytes.size() - done);
        WriteBlock(f, bytes.data() + done, static_cast<std::uint16_t>(n));
        CheckIO();
      }
    }
    for (at = 0; at < files.size(); ++at) {
      if (files[at].first == kStandardStream) continue;
      CloseFile(vars[at]);
      CheckIO();
    }
  } catch (const FatalExit& e) {
    // The file that failed is given up already; the others still open go the same way.
    for (BlockFile& f : vars)
      if (f.state != FileState::kClosed) InstalledPlatform().files->Abandon(f.handle);
    throw ToolError(FatalMessage(e, files[at].first));
  }
  for (const auto& [name, bytes] : files)
    if (name == kStandardStream)
      run.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteOutput(const Run& run, const std::string& file, std::string bytes) {
  WriteOutputs(run, {{file, std::move(bytes)}});
}

void WriteWithEditor(const Run& run, std::string& name_variable, const std::string& file,
                     void (*write)()) {
  if (file != kStandardStream) {
    name_variable = file;
    OnFile(file, write);
    return;
  }
  name_variable = ShownOutput(file);
  run.platform.files().CaptureNextCreate();
  OnFile(ShownOutput(file), write);
  WriteOutput(run, file, run.platform.files().TakeCaptured());
}

int ForEachInput(const Run& run, const std::function<int(const std::string&)>& each) {
  return ForEachInput(run, run.line.files, each);
}

int ForEachInput(const Run& run, const std::vector<std::string>& inputs,
                 const std::function<int(const std::string&)>& each) {
  int worst = 0;
  for (const std::string& input : inputs) {
    try {
      worst = std::max(worst, each(input));
    } catch (const UsageError&) {
      throw;
    } catch (const ToolError& e) {
      run.out.flush();
      run.err << "tavro-level: " << e.what() << "\n";
      worst = 2;
    }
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

#include "tool/command_run.h"

#include <algorithm>
#include <filesystem>

#include "files/binary_level.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/shown_text.h"
#include "tool/common/input.h"
#include "tool/common/numbers.h"

namespace tavro::level_tool {

namespace {

constexpr int kMaxScale = 16;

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
    throw ToolError(ShownOutput(output) + ": is the input file; give another name with -o");
}

// How many links a name may go through, as the kernel allows.
constexpr int kMaxLinks = 40;

// The file `name` comes to: every link followed, even one to a file not there yet, and "."
// and ".." taken away.
std::filesystem::path Resolved(const std::string& name) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(name, ec);
  for (int links = 0; links < kMaxLinks; ++links) {
    path = std::filesystem::weakly_canonical(path, ec);
    if (ec || !std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) break;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path.lexically_normal();
}

void RefuseCollisions(const std::vector<std::string>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i] == kStandardStream) continue;
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (outputs[j] == kStandardStream) continue;
      std::error_code ec;
      if (Resolved(outputs[i]) == Resolved(outputs[j]) ||
          std::filesystem::equivalent(outputs[i], outputs[j], ec))
        throw ToolError(ShownText(outputs[i]) + " and " + ShownText(outputs[j]) +
                        " are one file; give each output a name of its own");
    }
  }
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
  if (!standard_input_) standard_input_ = ReadLevelInput(file, run_.platform.files());
  PutLevel(*standard_input_);
}

void WriteOutputs(const Run& run, const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<BlockFile> vars(files.size());
  // Whether a file of the name was there before: only a new one may be taken back.
  std::vector<bool> existed(files.size());
  PosixFiles& host = run.platform.files().host();
  std::size_t at = 0;
  bool placing = false;
  std::string unsynced;  // the first file in place whose folder could not be synced
  try {
    for (; at < files.size(); ++at) {
      if (files[at].first == kStandardStream) continue;
      BlockFile& f = vars[at];
      const std::string_view bytes = files[at].second;
      std::error_code ec;
      existed[at] = std::filesystem::exists(std::filesystem::symlink_status(files[at].first, ec));
      BindFile(f, files[at].first);
      CreateFile(f, 1);
      CheckIO();
      for (std::size_t done = 0; done < bytes.size(); done += 0xFFFF) {
        const std::size_t n = std::min<std::size_t>(0xFFFF, bytes.size() - done);
        WriteBlock(f, bytes.data() + done, static_cast<std::uint16_t>(n));
        CheckIO();
      }
    }
    placing = true;
    for (at = files.size(); at-- > 0;) {
      if (files[at].first == kStandardStream) continue;
      CloseFile(vars[at]);
      try {
        CheckIO();
      } catch (const FatalExit& e) {
        if (!host.last_close_in_place) throw;
        // In place: the set stays whole, and the message says how far it can be trusted.
        if (unsynced.empty())
          unsynced = FatalMessage(e, files[at].first) +
                     " while syncing its folder; the file is in place but may not survive a "
                     "power cut";
      }
    }
  } catch (const FatalExit& e) {
    // The file that failed is given up already; the others still open go the same way, and
    // those of the set already in place that are new go too, so that none is left naming
    // a file that is not there.
    for (BlockFile& f : vars)
      if (f.state != FileState::kClosed) InstalledPlatform().files->Abandon(f.handle);
    if (placing)
      for (std::size_t i = at + 1; i < files.size(); ++i)
        if (files[i].first != kStandardStream && !existed[i]) {
          std::error_code ec;
          std::filesystem::remove(files[i].first, ec);
        }
    throw ToolError(FatalMessage(e, files[at].first));
  }
  for (const auto& [name, bytes] : files)
    if (name == kStandardStream)
      run.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!unsynced.empty()) throw ToolError(unsynced);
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
  Progress progress(inputs.size() > 1 ? run.progress : nullptr, run.line_command, inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // What the file prints goes on a line of its own, where the terminal shows both.
    if (run.out_is_terminal) progress.Wipe();
    try {
      worst = std::max(worst, each(inputs[i]));
    } catch (const UsageError&) {
      throw;
    } catch (const ToolError& e) {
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

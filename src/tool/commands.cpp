#include "tool/commands.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "editor/level.h"
#include "files/binary_level.h"
#include "files/export_level.h"
#include "platform/files.h"
#include "render/compose.h"
#include "tool/check.h"
#include "tool/cli.h"
#include "tool/help.h"
#include "tool/info.h"
#include "tool/numbers.h"
#include "tool/picture.h"
#include "tool/tiled_json.h"
#include "tool/tiled_map.h"
#include "tool/tmx.h"
#include "tool/tool_error.h"
#include "tool/tool_platform.h"

namespace tavro::level_tool {

namespace {

constexpr int kMaxScale = 16;

struct Run {
  const CommandLine& line;
  std::ostream& out;
  const ToolPlatform& platform;

  const std::string& File() const { return line.files[0]; }
  std::string Output(std::string_view default_name) const {
    const auto it = line.values.find("output");
    return it != line.values.end() ? it->second : std::string(default_name);
  }
};

// Runs the editor's code on `file`; its fatal error becomes the tool's, naming the file.
void OnFile(std::string_view file, const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalExit& e) {
    throw ToolError(FatalMessage(e, file));
  }
}

// A ToolError of the reader or converter of `file`, with the file's name in front.
template <typename F>
auto Naming(std::string_view file, F&& f) {
  try {
    return f();
  } catch (const ToolError& e) {
    throw ToolError(std::string(file) + ": " + e.what());
  }
}

void RefuseOverwrite(const std::string& input, const std::string& output) {
  std::error_code ec;
  if (std::filesystem::equivalent(input, output, ec))
    throw ToolError(output + ": is the input file; give another name with -o");
}

void LoadInput(const std::string& file) {
  StrFile2 = file;
  OnFile(file, LoadLevel);
}

// The bytes as the whole file, through the same safe file layer as the editor's saves.
void WriteWholeFile(const std::string& file, std::string_view bytes) {
  OnFile(file, [&] {
    BlockFile f;
    BindFile(f, file);
    CreateFile(f, 1);
    CheckIO();
    for (std::size_t at = 0; at < bytes.size(); at += 0xFFFF) {
      const std::size_t n = std::min<std::size_t>(0xFFFF, bytes.size() - at);
      WriteBlock(f, bytes.data() + at, static_cast<std::uint16_t>(n));
      CheckIO();
    }
    CloseFile(f);
    CheckIO();
  });
}

std::string ReadWholeFile(const std::string& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) throw ToolError(file + ": is a directory");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ToolError(file + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ToolError(file + ": " + std::strerror(errno));
  return text.str();
}

int Export(const Run& run) {
  const std::string out = run.Output(WithoutExtension(run.File(), ".RAW") + ".LEV");
  RefuseOverwrite(run.File(), out);
  LoadInput(run.File());
  StrFile1 = out;
  OnFile(out, ExportLevel);
  return 0;
}

int Render(const Run& run) {
  int scale = 1;
  if (const auto it = run.line.values.find("scale"); it != run.line.values.end()) {
    const auto n = ParseInt(it->second);
    if (!n || *n < 1 || *n > kMaxScale)
      throw UsageError("render: --scale must be a whole number from 1 to 16, not '" + it->second +
                       "'");
    scale = *n;
  }
  // No cursor: code 0 is the cursor that draws nothing.
  Edit_X = 1;
  Edit_Y = 1;
  Current = 0;
  if (const auto it = run.line.values.find("cursor"); it != run.line.values.end()) {
    std::vector<int> parts;
    std::string_view rest = it->second;
    while (true) {
      const auto comma = rest.find(',');
      const auto n = ParseInt(rest.substr(0, comma));
      if (!n) break;
      parts.push_back(*n);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    if (parts.size() != 3 || parts[0] < 1 || parts[0] > kColumns || parts[1] < 1 ||
        parts[1] > kRows || parts[2] < 0 || parts[2] > kLastCode)
      throw UsageError("render: --cursor is X,Y,CODE with X 1..20, Y 1..22 and CODE 0..23, not '" +
                       it->second + "'");
    Edit_X = static_cast<std::uint16_t>(parts[0]);
    Edit_Y = static_cast<std::uint16_t>(parts[1]);
    Current = static_cast<std::uint8_t>(parts[2]);
  }
  const std::string out = run.Output(WithoutExtension(run.File(), ".RAW") + ".png");
  RefuseOverwrite(run.File(), out);
  LoadInput(run.File());
  ComposeFrame();
  WriteWholeFile(out, EncodePng(FrameImage(run.platform.video().frame().data(), scale,
                                           run.line.flags.contains("aspect"))));
  return 0;
}

int Check(const Run& run) {
  LoadInput(run.File());
  const CheckReport report = CheckLevel();
  for (const Finding& f : report.findings) {
    run.out << run.File();
    if (f.cell) run.out << ":" << f.cell->x << "," << f.cell->y;
    run.out << ": " << f.message << "\n";
  }
  run.out << run.File() << ": " << report.pellets
          << (report.pellets == 1 ? " pellet\n" : " pellets\n");
  return report.findings.empty() ? 0 : 1;
}

int Info(const Run& run) {
  LoadInput(run.File());
  DescribeLevel(run.out);
  return 0;
}

int ToMap(const Run& run, std::string_view extension, std::string (*write)(const TiledMap&)) {
  const std::string out = run.Output(WithoutExtension(run.File(), ".RAW") + std::string(extension));
  const std::string tileset = TilesetPath(out);
  RefuseOverwrite(run.File(), out);
  RefuseOverwrite(run.File(), tileset);
  LoadInput(run.File());
  const TiledMap map = Naming(
      run.File(), [&] { return MapOfLevel(std::filesystem::path(tileset).filename().string()); });
  WriteWholeFile(tileset, EncodePng(TilesetImage()));
  WriteWholeFile(out, write(map));
  return 0;
}

int FromMap(const Run& run, std::string_view extension, TiledMap (*read)(std::string_view)) {
  const std::string out = run.Output(WithoutExtension(run.File(), extension) + ".RAW");
  RefuseOverwrite(run.File(), out);
  const std::string text = ReadWholeFile(run.File());
  Naming(run.File(), [&] { LevelOfMap(read(text)); });
  StrFile2 = out;
  OnFile(out, SaveLevel);
  return 0;
}

struct Command {
  std::string_view name;
  std::vector<OptionSpec> options;  // besides --help and --version
  std::function<int(const Run&)> run;
  std::string_view help;
};

const OptionSpec kOutput{"output", 'o', true};

// The one list of the commands: the help, the tests and the manual page's test take the
// names from here.
const std::vector<Command>& Commands() {
  // clang-format off
  static const std::vector<Command> commands = {
      {"export", {kOutput}, Export, kExportHelp},
      {"render", {kOutput, {"scale", 0, true}, {"aspect", 0, false}, {"cursor", 0, true}}, Render,
       kRenderHelp},
      {"check", {}, Check, kCheckHelp},
      {"info", {}, Info, kInfoHelp},
      {"to-tmx", {kOutput}, [](const Run& r) { return ToMap(r, ".tmx", WriteTmx); }, kToTmxHelp},
      {"to-json", {kOutput}, [](const Run& r) { return ToMap(r, ".json", WriteTiledJson); },
       kToJsonHelp},
      {"from-tmx", {kOutput}, [](const Run& r) { return FromMap(r, ".tmx", ReadTmx); },
       kFromTmxHelp},
      {"from-json", {kOutput}, [](const Run& r) { return FromMap(r, ".json", ReadTiledJson); },
       kFromJsonHelp},
  };
  // clang-format on
  return commands;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& c : Commands())
    if (c.name == name) return &c;
  return nullptr;
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out) {
  if (args.empty()) throw UsageError("no command given");
  const std::string& name = args[0];
  if (name == "-h" || name == "--help") {
    out << ToolHelp();
    return 0;
  }
  if (name == "--version") {
    out << VersionText();
    return 0;
  }
  const Command* command = FindCommand(name);
  if (command == nullptr) throw UsageError("unknown command '" + name + "'");

  std::vector<OptionSpec> options = command->options;
  options.push_back({"help", 'h', false});
  options.push_back({"version", 0, false});
  const CommandLine line =
      ParseCommandLine(name, options, std::vector<std::string>(args.begin() + 1, args.end()));
  if (line.Has("help")) {
    out << command->help;
    return 0;
  }
  if (line.Has("version")) {
    out << VersionText();
    return 0;
  }
  if (line.files.empty()) throw UsageError(name + ": no file given");
  if (line.files.size() > 1)
    throw UsageError(name + ": one file only, not " + std::to_string(line.files.size()));
  ToolPlatform platform;
  return command->run(Run{line, out, platform});
}

}  // namespace

std::vector<std::string_view> CommandNames() {
  std::vector<std::string_view> names;
  for (const Command& c : Commands()) names.push_back(c.name);
  return names;
}

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return Dispatch(args, out);
  } catch (const UsageError& e) {
    err << "tavro-level: " << e.what() << "\n";
    const std::string command =
        args.empty() || FindCommand(args[0]) == nullptr ? "" : args[0] + " ";
    err << "Try 'tavro-level " << command << "--help'.\n";
  } catch (const ToolError& e) {
    err << "tavro-level: " << e.what() << "\n";
  } catch (const FatalExit& e) {
    err << "tavro-level: " << FatalMessage(e, "") << "\n";
  }
  return 2;
}

}  // namespace tavro::level_tool

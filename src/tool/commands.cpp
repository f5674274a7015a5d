#include "tool/commands.h"

#include <filesystem>
#include <functional>
#include <new>

#include "editor/level.h"
#include "files/binary_level.h"
#include "files/export_level.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "render/compose.h"
#include "tool/bounded_input.h"
#include "tool/check.h"
#include "tool/cli.h"
#include "tool/help.h"
#include "tool/info.h"
#include "tool/numbers.h"
#include "tool/picture.h"
#include "tool/quote.h"
#include "tool/recover.h"
#include "tool/tiled_json.h"
#include "tool/tiled_map.h"
#include "tool/tileset_file.h"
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

// The bytes as whole files, through the same safe file layer as the editor's saves. Each file
// is written under a temporary name, and none takes its place until all are written, so
// that a failure on any of them leaves none behind.
void WriteWholeFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<BlockFile> vars(files.size());
  std::size_t at = 0;
  try {
    for (; at < files.size(); ++at) {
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
      CloseFile(vars[at]);
      CheckIO();
    }
  } catch (const FatalExit& e) {
    // The file that failed is given up already; the others still open go the same way.
    for (BlockFile& f : vars)
      if (f.state != FileState::kClosed) InstalledPlatform().files->Abandon(f.handle);
    throw ToolError(FatalMessage(e, files[at].first));
  }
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
  WriteWholeFiles({{out, EncodePng(FrameImage(run.platform.video().frame().data(), scale,
                                              run.line.flags.contains("aspect")))}});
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

int ToMap(const Run& run, std::string_view command, std::string_view extension,
          std::string (*write)(const TiledMap&)) {
  LayerEncoding encoding = LayerEncoding::kCsv;
  if (const auto it = run.line.values.find("encoding"); it != run.line.values.end()) {
    const auto named = EncodingNamed(it->second);
    if (!named)
      throw UsageError(std::string(command) +
                       ": --encoding is csv, base64, zlib, gzip or zstd, not '" + it->second + "'");
    encoding = *named;
  }
  const std::string out = run.Output(WithoutExtension(run.File(), ".RAW") + std::string(extension));
  const std::string tileset = TilesetPath(out);
  RefuseOverwrite(run.File(), out);
  RefuseOverwrite(run.File(), tileset);
  LoadInput(run.File());
  const TiledMap map = Naming(run.File(), [&] {
    return MapOfLevel(std::filesystem::path(tileset).filename().string(), encoding);
  });
  WriteWholeFiles({{out, write(map)}, {tileset, EncodePng(TilesetImage())}});
  return 0;
}

// The map's name without the first of `extensions` it ends in.
std::string MapStem(const std::string& file, std::initializer_list<std::string_view> extensions) {
  for (const std::string_view extension : extensions)
    if (std::string stem = WithoutExtension(file, extension); stem != file) return stem;
  return file;
}

int FromMap(const Run& run, std::initializer_list<std::string_view> extensions,
            TiledMap (*read)(std::string_view)) {
  const std::string out = run.Output(MapStem(run.File(), extensions) + ".RAW");
  RefuseOverwrite(run.File(), out);
  const std::string text = ReadMapInput(run.File());
  Naming(run.File(), [&] {
    TiledMap map = read(text);
    ReadTilesetFiles(map, run.File());
    LevelOfMap(map);
  });
  StrFile2 = out;
  OnFile(out, SaveLevel);
  return 0;
}

struct Command {
  std::string_view name;
  std::vector<OptionSpec> options;  // besides --help and --version
  std::function<int(const Run&)> run;
  std::string_view help;
  // Takes its names itself, any number of them, instead of one file.
  bool own_names = false;
};

const OptionSpec kOutput{"output", 'o', true};
const OptionSpec kEncoding{"encoding", 0, true};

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
      {"to-tmx", {kOutput, kEncoding},
       [](const Run& r) { return ToMap(r, "to-tmx", ".tmx", WriteTmx); }, kToTmxHelp},
      {"to-json", {kOutput, kEncoding},
       [](const Run& r) { return ToMap(r, "to-json", ".json", WriteTiledJson); }, kToJsonHelp},
      {"from-tmx", {kOutput}, [](const Run& r) { return FromMap(r, {".tmx"}, ReadTmx); },
       kFromTmxHelp},
      {"from-json", {kOutput},
       [](const Run& r) { return FromMap(r, {".json", ".tmj"}, ReadTiledJson); }, kFromJsonHelp},
      {"recover", {{"list", 0, false}, {"discard", 0, false}, kOutput},
       [](const Run& r) { return Recover(r.line, r.out); }, RecoverHelp(), true},
  };
  // clang-format on
  return commands;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& c : Commands())
    if (c.name == name) return &c;
  return nullptr;
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::string& file) {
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
  if (!command->own_names && line.files.empty()) throw UsageError(name + ": no file given");
  if (!command->own_names && line.files.size() > 1)
    throw UsageError(name + ": one file only, not " + std::to_string(line.files.size()));
  if (!line.files.empty()) file = line.files[0];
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
  std::string file;  // the file the command works on, once it is known
  try {
    return Dispatch(args, out, file);
  } catch (const UsageError& e) {
    err << "tavro-level: " << e.what() << "\n";
    const std::string command =
        args.empty() || FindCommand(args[0]) == nullptr ? "" : args[0] + " ";
    err << "Try 'tavro-level " << command << "--help'.\n";
  } catch (const ToolError& e) {
    err << "tavro-level: " << e.what() << "\n";
  } catch (const FatalExit& e) {
    err << "tavro-level: " << FatalMessage(e, "") << "\n";
  } catch (const std::bad_alloc&) {
    err << "tavro-level: " << (file.empty() ? "" : file + ": ") << "out of memory\n";
  } catch (const std::exception& e) {
    // A fault of the tool's own; what the library says of it may quote the input.
    err << "tavro-level: " << (file.empty() ? "" : file + ": ")
        << "internal error: " << Shown(e.what()) << "\n";
  } catch (...) {
    err << "tavro-level: " << (file.empty() ? "" : file + ": ") << "internal error\n";
  }
  return 2;
}

}  // namespace tavro::level_tool

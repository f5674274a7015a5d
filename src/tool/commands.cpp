#include "tool/commands.h"

#include <algorithm>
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
#include "tool/diff.h"
#include "tool/help.h"
#include "tool/info.h"
#include "tool/input.h"
#include "tool/numbers.h"
#include "tool/picture.h"
#include "tool/quote.h"
#include "tool/recover.h"
#include "tool/sheet.h"
#include "tool/text_form.h"
#include "tool/tiled_json.h"
#include "tool/tiled_map.h"
#include "tool/tileset_file.h"
#include "tool/tmx.h"
#include "tool/tool_error.h"
#include "tool/tool_platform.h"
#include "tool/world.h"

namespace tavro::level_tool {

namespace {

constexpr int kMaxScale = 16;

struct Run {
  const CommandLine& line;
  std::ostream& out;
  std::ostream& err;
  bool out_is_terminal;
  ToolPlatform& platform;
  std::string line_command;  // the command's name, for messages

  const std::string& File() const { return line.files[0]; }
  const std::string* Value(std::string_view option) const {
    const auto it = line.values.find(option);
    return it != line.values.end() ? &it->second : nullptr;
  }

  // Where the output made from `input` goes: -o's file, or the default name in -o's
  // directory, or without -o the default name beside the input; standard output for an
  // input from standard input.
  std::string Output(const std::string& input, const std::string& default_name) const {
    const std::string* o = Value("output");
    if (o == nullptr) return input == kStandardStream ? std::string(kStandardStream) : default_name;
    if (*o == kStandardStream || !NamesDirectory(*o)) return *o;
    if (input == kStandardStream)
      throw UsageError(line_command +
                       ": standard input has no name to name the output after; "
                       "give -o FILE");
    return (std::filesystem::path(*o) / std::filesystem::path(default_name).filename()).string();
  }

  static bool NamesDirectory(const std::string& name) {
    std::error_code ec;
    return name.ends_with('/') || std::filesystem::is_directory(name, ec);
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
  if (input == kStandardStream || output == kStandardStream) return;
  std::error_code ec;
  if (std::filesystem::equivalent(input, output, ec))
    throw ToolError(output + ": is the input file; give another name with -o");
}

// As compressors do: binary bytes on a terminal help nobody and may upset it.
void RefuseBinaryOnTerminal(const Run& run, const std::string& output, std::string_view what) {
  if (output == kStandardStream && run.out_is_terminal)
    throw UsageError(run.line_command + ": " + std::string(what) +
                     " not written to a terminal; redirect standard output or give -o FILE");
}

void LoadInput(const Run& run, const std::string& file) {
  PutLevel(ReadLevelInput(file, run.platform.files()));
}

// The bytes as whole files, through the same safe file layer as the editor's saves, or to
// standard output for "-". Each file is written under a temporary name, and none takes its
// place until all are written, so that a failure on any of them leaves none behind.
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

// The editor's own code `write` writing the file `file` (named in `name_variable`), or
// standard output for "-".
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

int Export(const Run& run, const std::string& input) {
  const std::string out = run.Output(input, WithoutExtension(input, ".RAW") + ".LEV");
  RefuseOverwrite(input, out);
  LoadInput(run, input);
  WriteWithEditor(run, StrFile1, out, ExportLevel);
  return 0;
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

void CursorOption(const Run& run) {
  // No cursor: code 0 is the cursor that draws nothing.
  Edit_X = 1;
  Edit_Y = 1;
  Current = 0;
  const std::string* value = run.Value("cursor");
  if (value == nullptr) return;
  std::vector<int> parts;
  std::string_view rest = *value;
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
                     *value + "'");
  Edit_X = static_cast<std::uint16_t>(parts[0]);
  Edit_Y = static_cast<std::uint16_t>(parts[1]);
  Current = static_cast<std::uint8_t>(parts[2]);
}

int Render(const Run& run, const std::string& input) {
  const int scale = ScaleOption(run);
  CursorOption(run);
  const std::string out = run.Output(input, WithoutExtension(input, ".RAW") + ".png");
  RefuseBinaryOnTerminal(run, out, "a PNG picture is");
  RefuseOverwrite(input, out);
  LoadInput(run, input);
  ComposeFrame();
  WriteOutput(run, out,
              EncodePng(FrameImage(run.platform.video().frame().data(), scale,
                                   run.line.flags.contains("aspect"))));
  return 0;
}

int Check(const Run& run, const std::string& input) {
  LoadInput(run, input);
  const CheckReport report = CheckLevel();
  const std::string shown = ShownInput(input);
  for (const Finding& f : report.findings) {
    run.out << shown;
    if (f.cell) run.out << ":" << f.cell->x << "," << f.cell->y;
    run.out << ": " << f.message << "\n";
  }
  run.out << shown << ": " << report.pellets << (report.pellets == 1 ? " pellet\n" : " pellets\n");
  return report.findings.empty() ? 0 : 1;
}

int Info(const Run& run, const std::string& input) {
  LoadInput(run, input);
  if (run.line.files.size() > 1)
    run.out << (&input == &run.line.files.front() ? "" : "\n") << "==> " << ShownInput(input)
            << " <==\n";
  DescribeLevel(run.out);
  return 0;
}

// Each input in turn: the failure of one is reported and the others still done; the status
// is the worst.
int ForEachInput(const Run& run, const std::function<int(const std::string&)>& each) {
  int worst = 0;
  for (const std::string& input : run.line.files) {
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

// `path` as seen from the directory `from`.
std::string RelativeTo(const std::string& path, const std::filesystem::path& from) {
  const auto absolute = [](const std::filesystem::path& p) {
    return std::filesystem::absolute(p.empty() ? "." : p).lexically_normal();
  };
  return absolute(path).lexically_relative(absolute(from)).string();
}

std::filesystem::path DirectoryOf(const std::string& file) {
  return file == kStandardStream ? std::filesystem::path(".")
                                 : std::filesystem::path(file).parent_path();
}

// One map of one input; its tile set is the shared TSX `tsx`, or else a picture of its own
// beside it.
std::string ToMap(const Run& run, const std::string& input, std::string_view extension,
                  std::string (*write)(const TiledMap&), const std::string* tsx,
                  LayerEncoding encoding) {
  const std::string out =
      run.Output(input, WithoutExtension(input, ".RAW") + std::string(extension));
  if (out == kStandardStream && tsx == nullptr)
    throw UsageError(run.line_command +
                     ": a map on standard output has no place for its tile set's picture; "
                     "give -o FILE or --tileset FILE.tsx");
  RefuseOverwrite(input, out);
  LoadInput(run, input);
  if (tsx != nullptr) {
    const TiledMap map = Naming(ShownInput(input), [&] {
      return MapOfLevel(ExternalTileset(RelativeTo(*tsx, DirectoryOf(out))), encoding);
    });
    WriteOutput(run, out, write(map));
    return out;
  }
  const std::string tileset = TilesetPath(out);
  RefuseOverwrite(input, tileset);
  const TiledMap map = Naming(ShownInput(input), [&] {
    return MapOfLevel(std::filesystem::path(tileset).filename().string(), encoding);
  });
  WriteOutputs(run, {{out, write(map)}, {tileset, EncodePng(TilesetImage())}});
  return out;
}

int ToMaps(const Run& run, std::string_view extension, std::string (*write)(const TiledMap&)) {
  LayerEncoding encoding = LayerEncoding::kCsv;
  if (const std::string* value = run.Value("encoding")) {
    const auto named = EncodingNamed(*value);
    if (!named)
      throw UsageError(run.line_command + ": --encoding is csv, base64, zlib, gzip or zstd, not '" +
                       *value + "'");
    encoding = *named;
  }
  const std::string* tsx = run.Value("tileset");
  const std::string* world = run.Value("world");
  for (const std::string* file : {tsx, world}) {
    if (file == nullptr) continue;
    if (*file == kStandardStream || Run::NamesDirectory(*file))
      throw UsageError(run.line_command + ": --tileset and --world each name a file");
    for (const std::string& input : run.line.files) RefuseOverwrite(input, *file);
  }
  std::vector<std::string> maps;
  const int status = ForEachInput(run, [&](const std::string& input) {
    maps.push_back(ToMap(run, input, extension, write, tsx, encoding));
    return 0;
  });
  if (maps.empty()) return status;
  if (tsx != nullptr) {
    // Written once, after the maps that refer to it.
    const std::string picture = WithoutExtension(*tsx, ".tsx") + ".png";
    WriteOutputs(run,
                 {{*tsx, WriteTsx(LevelTileset(std::filesystem::path(picture).filename().string()),
                                  kTilePixels, kTilePixels)},
                  {picture, EncodePng(TilesetImage())}});
  }
  if (world != nullptr) {
    std::vector<std::string> names;
    for (const std::string& map : maps)
      names.push_back(map == kStandardStream ? map : RelativeTo(map, DirectoryOf(*world)));
    WriteOutput(run, *world, WorldOfMaps(names));
  }
  return status;
}

// The map's name without the first of `extensions` it ends in.
std::string MapStem(const std::string& file, std::initializer_list<std::string_view> extensions) {
  for (const std::string_view extension : extensions)
    if (std::string stem = WithoutExtension(file, extension); stem != file) return stem;
  return file;
}

int FromMap(const Run& run, std::initializer_list<std::string_view> extensions,
            TiledMap (*read)(std::string_view)) {
  const std::string& input = run.File();
  const std::string out = run.Output(input, MapStem(input, extensions) + ".RAW");
  RefuseBinaryOnTerminal(run, out, "a binary level file is");
  RefuseOverwrite(input, out);
  const std::string text = ReadMapOrStandardInput(input);
  Naming(ShownInput(input), [&] {
    TiledMap map = read(text);
    // A tile set's file named by a map from standard input lies beside the current directory.
    ReadTilesetFiles(map, input == kStandardStream ? std::string("./-") : input);
    LevelOfMap(map);
  });
  WriteWithEditor(run, StrFile2, out, SaveLevel);
  return 0;
}

int Text(const Run& run) {
  const std::string& input = run.File();
  const std::string* o = run.Value("output");
  const std::string out = o == nullptr ? std::string(kStandardStream) : *o;
  RefuseOverwrite(input, out);
  LoadInput(run, input);
  WriteOutput(run, out, LevelAsText());
  return 0;
}

int FromText(const Run& run) {
  const std::string& input = run.File();
  const std::string out = run.Output(input, WithoutExtension(input, ".txt") + ".RAW");
  RefuseBinaryOnTerminal(run, out, "a binary level file is");
  RefuseOverwrite(input, out);
  const std::string text = ReadTextInput(input);
  // The message's line and column come after the file's name, as compilers write them.
  try {
    LevelOfText(text);
  } catch (const ToolError& e) {
    throw ToolError(ShownInput(input) + ":" + e.what());
  }
  WriteWithEditor(run, StrFile2, out, SaveLevel);
  return 0;
}

int Diff(const Run& run) {
  if (run.line.files.size() != 2)
    throw UsageError("diff: two files to compare, not " + std::to_string(run.line.files.size()));
  const std::string before = ReadLevelInput(run.line.files[0], run.platform.files());
  const std::string after = ReadLevelInput(run.line.files[1], run.platform.files());
  return DiffLevels(before, after, run.out) ? 1 : 0;
}

int Sheet(const Run& run) {
  const std::string* o = run.Value("output");
  if (o == nullptr) throw UsageError("sheet: give the picture to write with -o FILE.png");
  RefuseBinaryOnTerminal(run, *o, "a PNG picture is");
  int columns = 4;
  if (const std::string* value = run.Value("columns")) {
    const auto n = ParseInt(*value);
    if (!n || *n < 1 || *n > 64)
      throw UsageError("sheet: --columns must be a whole number from 1 to 64, not '" + *value +
                       "'");
    columns = *n;
  }
  const int scale = ScaleOption(run);
  for (const std::string& input : run.line.files) RefuseOverwrite(input, *o);
  SheetBuilder sheet(static_cast<int>(run.line.files.size()), columns, scale,
                     run.line.flags.contains("aspect"));
  // Nothing is written unless every level could be read.
  for (const std::string& input : run.line.files) {
    LoadInput(run, input);
    const SheetPlace place = sheet.Add(run.platform.video());
    run.out << place.row << "," << place.column << ": " << ShownInput(input) << "\n";
  }
  WriteOutput(run, *o, EncodePng(sheet.image()));
  return 0;
}

// What a command takes: one file; one or more, each done in turn; at least one, counted by
// the command itself; or names of its own, none included, that it checks itself.
enum class Inputs { kOne, kMany, kAny, kOwn };

struct Command {
  std::string_view name;
  std::vector<OptionSpec> options;  // besides --help and --version
  Inputs inputs;
  // For each input, or once for all of them.
  std::function<int(const Run&, const std::string&)> each;
  std::function<int(const Run&)> once;
  std::string_view help;
  // Takes its names itself, any number of them, instead of one file.
  bool own_names = false;
};

const OptionSpec kOutput{"output", 'o', true};
const OptionSpec kScale{"scale", 0, true};
const OptionSpec kEncoding{"encoding", 0, true};
const OptionSpec kTileset{"tileset", 0, true};
const OptionSpec kWorld{"world", 0, true};

// The one list of the commands: the help, the tests and the manual page's test take the
// names from here.
const std::vector<Command>& Commands() {
  // clang-format off
  static const std::vector<Command> commands = {
      {"export", {kOutput}, Inputs::kMany, Export, {}, kExportHelp},
      {"render", {kOutput, kScale, {"aspect", 0, false}, {"cursor", 0, true}}, Inputs::kMany,
       Render, {}, kRenderHelp},
      {"check", {}, Inputs::kMany, Check, {}, kCheckHelp},
      {"info", {}, Inputs::kMany, Info, {}, kInfoHelp},
      {"to-tmx", {kOutput, kEncoding, kTileset, kWorld}, Inputs::kMany, {},
       [](const Run& r) { return ToMaps(r, ".tmx", WriteTmx); }, kToTmxHelp},
      {"to-json", {kOutput, kEncoding, kTileset, kWorld}, Inputs::kMany, {},
       [](const Run& r) { return ToMaps(r, ".json", WriteTiledJson); }, kToJsonHelp},
      {"from-tmx", {kOutput}, Inputs::kOne, {},
       [](const Run& r) { return FromMap(r, {".tmx"}, ReadTmx); }, kFromTmxHelp},
      {"from-json", {kOutput}, Inputs::kOne, {},
       [](const Run& r) { return FromMap(r, {".json", ".tmj"}, ReadTiledJson); }, kFromJsonHelp},
      {"text", {kOutput}, Inputs::kOne, {}, Text, kTextHelp},
      {"from-text", {kOutput}, Inputs::kOne, {}, FromText, kFromTextHelp},
      {"diff", {}, Inputs::kAny, {}, Diff, kDiffHelp},
      {"sheet", {kOutput, kScale, {"aspect", 0, false}, {"columns", 0, true}}, Inputs::kMany, {},
       Sheet, kSheetHelp},
      {"recover", {{"list", 0, false}, {"discard", 0, false}, kOutput}, Inputs::kOwn, {},
       [](const Run& r) { return Recover(r.line, r.out); }, RecoverHelp()},
  };
  // clang-format on
  return commands;
}

void CheckInputs(const Command& command, const CommandLine& line) {
  const std::string name(command.name);
  if (command.inputs == Inputs::kOwn) return;
  if (line.files.empty()) throw UsageError(name + ": no file given");
  if (command.inputs == Inputs::kOne && line.files.size() > 1)
    throw UsageError(name + ": one file only, not " + std::to_string(line.files.size()));
  if (std::count(line.files.begin(), line.files.end(), kStandardStream) > 1)
    throw UsageError(name + ": standard input ('-') can be read only once");
  const auto o = line.values.find("output");
  const bool output_each = command.each || command.name.starts_with("to-");
  if (output_each && o != line.values.end() && line.files.size() > 1 &&
      !Run::NamesDirectory(o->second))
    throw UsageError(name +
                     ": -o names one file; with several files, give a directory (end it "
                     "with '/')");
}

const Command* FindCommand(std::string_view name) {
  for (const Command& c : Commands())
    if (c.name == name) return &c;
  return nullptr;
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool out_is_terminal, std::string& file) {
  if (args.empty()) throw UsageError("no command given");
  std::string name = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (name == "-h" || name == "--help") {
    out << ToolHelp();
    return 0;
  }
  if (name == "-V" || name == "--version") {
    out << VersionText();
    return 0;
  }
  if (name == "help") {
    if (rest.empty()) {
      out << ToolHelp();
      return 0;
    }
    const Command* asked = FindCommand(rest[0]);
    if (rest.size() > 1 || asked == nullptr) throw UsageError("help: no command '" + rest[0] + "'");
    out << asked->help;
    return 0;
  }
  const Command* command = FindCommand(name);
  if (command == nullptr) throw UsageError("unknown command '" + name + "'");

  std::vector<OptionSpec> options = command->options;
  options.push_back({"help", 'h', false});
  options.push_back({"version", 'V', false});
  const CommandLine line = ParseCommandLine(name, options, rest);
  if (line.Has("help")) {
    out << command->help;
    return 0;
  }
  if (line.Has("version")) {
    out << VersionText();
    return 0;
  }
  CheckInputs(*command, line);
  if (!line.files.empty()) file = line.files[0];
  ToolPlatform platform;
  const Run run{line, out, err, out_is_terminal, platform, name};
  if (!command->each) return command->once(run);
  return ForEachInput(run, [&](const std::string& input) { return command->each(run, input); });
}

}  // namespace

std::vector<std::string_view> CommandNames() {
  std::vector<std::string_view> names;
  for (const Command& c : Commands()) names.push_back(c.name);
  return names;
}

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            bool out_is_terminal) {
  std::string file;  // the file the command works on, once it is known
  try {
    return Dispatch(args, out, err, out_is_terminal, file);
  } catch (const UsageError& e) {
    out.flush();
    err << "tavro-level: " << e.what() << "\n";
    const std::string command =
        args.empty() || FindCommand(args[0]) == nullptr ? "" : args[0] + " ";
    err << "Try 'tavro-level " << command << "--help'.\n";
  } catch (const ToolError& e) {
    out.flush();
    err << "tavro-level: " << e.what() << "\n";
  } catch (const FatalExit& e) {
    out.flush();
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

#include "tool/maps/map_commands.h"

#include <filesystem>

#include "files/binary_level.h"
#include "files/export_level.h"
#include "level/level.h"
#include "platform/shown_text.h"
#include "platform/utf8.h"
#include "tool/common/input.h"
#include "tool/common/numbers.h"
#include "tool/common/quote.h"
#include "tool/common/sort_option.h"
#include "tool/maps/layer_data.h"
#include "tool/maps/tileset_file.h"
#include "tool/maps/tmx.h"
#include "tool/maps/world.h"
#include "tool/pictures/frame_picture.h"

namespace tavro::level_tool {

namespace {

// A map names its tile set and a world its maps in UTF-8, as JSON and XML are: a name of
// other bytes could only be written changed, naming a file that is not there.
const std::string& InMap(const std::string& name) {
  if (ValidUtf8(name) != name)
    throw ToolError(ShownText(name) +
                    ": a map names its files in UTF-8, and this name is not UTF-8; rename it");
  return name;
}

// `path` as seen from the directory `from`.
std::string RelativeTo(const std::string& path, const std::filesystem::path& from) {
  const auto absolute = [](const std::filesystem::path& p) {
    return std::filesystem::absolute(p.empty() ? "." : p).lexically_normal();
  };
  return absolute(path).lexically_relative(absolute(from)).string();
}

// Where names in the file are taken from: a map or world written to standard output, a
// device or a pipe has no folder, and whoever reads it reads it here.
std::filesystem::path DirectoryOf(const Run& run, const std::string& file) {
  return file == kStandardStream || IsWrittenInPlace(run, file)
             ? std::filesystem::path(".")
             : std::filesystem::path(file).parent_path();
}

std::string MapOutput(const Run& run, const std::string& input, std::string_view extension) {
  return run.Output(input, WithoutExtension(input, ".RAW") + std::string(extension));
}

// One map of one input; its tile set is the shared TSX `tsx`, or else a picture of its own
// beside it.
std::string ToMap(const Run& run, const std::string& input, std::string_view extension,
                  std::string (*write)(const TiledMap&), const std::string* tsx,
                  LayerEncoding encoding) {
  const std::string out = MapOutput(run, input, extension);
  if (out == kStandardStream && tsx == nullptr)
    throw UsageError(run.line_command +
                     ": a map on standard output has no place for its tile set's picture; "
                     "give -o FILE or --tileset FILE.tsx");
  RefuseOverwrite(input, out);
  LoadInput(run, input);
  if (tsx != nullptr) {
    const TiledMap map = Naming(ShownInput(input), [&] {
      return MapOfLevel(ExternalTileset(InMap(RelativeTo(*tsx, DirectoryOf(run, out)))), encoding);
    });
    WriteOutput(run, out, write(map));
    return out;
  }
  const std::string tileset = TilesetPath(out);
  RefuseOverwrite(input, tileset);
  const TiledMap map = Naming(ShownInput(input), [&] {
    return MapOfLevel(InMap(std::filesystem::path(tileset).filename().string()), encoding);
  });
  WriteOutputs(run, {{out, write(map)}, {tileset, EncodePng(TilesetImage())}});
  return out;
}

// The picture a shared tile set names, beside it.
std::string TsxPicture(const std::string& tsx) { return WithoutExtension(tsx, ".tsx") + ".png"; }

// The map's name without the first of `extensions` it ends in.
std::string MapStem(const std::string& file, std::initializer_list<std::string_view> extensions) {
  for (const std::string_view extension : extensions)
    if (std::string stem = WithoutExtension(file, extension); stem != file) return stem;
  return file;
}

}  // namespace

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
  // Nothing is made beside a device, a pipe or a terminal: a tile set is files of its own, and
  // a map written into one has no folder for its tile set's picture.
  if (tsx != nullptr)
    for (const std::string& file : {*tsx, TsxPicture(*tsx)})
      if (IsWrittenInPlace(run, file))
        throw UsageError(run.line_command + ": " + ShownText(file) +
                         " is a device, pipe or terminal; --tileset names an ordinary file");
  std::vector<std::string> outputs;
  for (const std::string& input : run.line.files) {
    outputs.push_back(MapOutput(run, input, extension));
    if (tsx == nullptr && IsWrittenInPlace(run, outputs.back()))
      throw UsageError(run.line_command + ": " + ShownText(outputs.back()) +
                       " is a device, pipe or terminal, with no place beside it for the tile "
                       "set's picture; give -o FILE or --tileset FILE.tsx");
    if (tsx == nullptr && outputs.back() != kStandardStream)
      outputs.push_back(TilesetPath(outputs.back()));
  }
  if (tsx != nullptr) outputs.insert(outputs.end(), {*tsx, TsxPicture(*tsx)});
  if (world != nullptr) outputs.push_back(*world);
  RefuseCollisions(run, outputs);
  // The shared tile set goes in place before the maps that name it; it is taken back when
  // no map comes to name it.
  std::vector<std::string> new_tileset;
  if (tsx != nullptr) {
    const std::string picture = TsxPicture(*tsx);
    for (const std::string* file : {tsx, &picture}) {
      std::error_code ec;
      if (!std::filesystem::exists(std::filesystem::symlink_status(*file, ec)))
        new_tileset.push_back(*file);
    }
    WriteOutputs(run,
                 {{*tsx, WriteTsx(LevelTileset(std::filesystem::path(picture).filename().string()),
                                  kTilePixels, kTilePixels)},
                  {picture, EncodePng(TilesetImage())}});
  }
  int columns = 0;
  if (const std::string* value = run.Value("columns")) {
    const auto n = ParseInt(*value);
    if (world == nullptr)
      throw UsageError(run.line_command + ": --columns lays out --world's maps");
    if (!n || *n < 1 || *n > 64)
      throw UsageError(run.line_command + ": --columns must be a whole number from 1 to 64, not '" +
                       *value + "'");
    columns = *n;
  }
  std::vector<std::string> maps;
  const int status = ForEachInput(run, SortedInputs(run), [&](const std::string& input) {
    maps.push_back(ToMap(run, input, extension, write, tsx, encoding));
    return 0;
  });
  if (maps.empty()) {
    for (const std::string& file : new_tileset) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    return status;
  }
  if (world != nullptr) {
    std::vector<std::string> names;
    for (const std::string& map : maps)
      names.push_back(map == kStandardStream ? map
                                             : InMap(RelativeTo(map, DirectoryOf(run, *world))));
    WriteOutput(run, *world, WorldOfMaps(names, columns));
  }
  return status;
}

int FromMap(const Run& run, std::initializer_list<std::string_view> extensions,
            TiledMap (*read)(std::string_view)) {
  const std::string& input = run.File();
  const std::string out = run.Output(input, MapStem(input, extensions) + ".RAW");
  RefuseBinaryOnTerminal(run, out, "a binary level file is");
  RefuseOverwrite(input, out);
  // With --export, the source file goes beside the level under its name, as export names it.
  std::string source;
  if (run.line.Has("export")) {
    source = WithoutExtension(out, ".RAW");
    if (out == kStandardStream || source == out)
      throw UsageError(run.line_command +
                       ": --export names NAME.LEV after the level file, which must then be "
                       "NAME.RAW, not " +
                       Quoted(out));
    source += ".LEV";
    RefuseOverwrite(input, source);
  }
  const std::string text = ReadMapOrStandardInput(input);
  Naming(ShownInput(input), [&] {
    TiledMap map = read(text);
    // A tile set's file named by a map from standard input lies beside the current directory.
    ReadTilesetFiles(map, input == kStandardStream ? std::string("./-") : input);
    LevelOfMap(map);
  });
  WriteWithEditor(run, StrFile2, out, SaveLevel);
  if (!source.empty()) WriteWithEditor(run, StrFile1, source, ExportLevel);
  return 0;
}

}  // namespace tavro::level_tool

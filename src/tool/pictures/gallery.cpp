#include "tool/pictures/gallery.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "files/binary_level.h"
#include "files/export_level.h"
#include "level/level.h"
#include "render/compose.h"
#include "render/frame_buffer.h"
#include "tool/common/input.h"
#include "tool/common/progress.h"
#include "tool/common/sort_option.h"
#include "tool/forms/check.h"
#include "tool/maps/tiled_map.h"
#include "tool/maps/tmx.h"
#include "tool/pictures/finding_marks.h"
#include "tool/pictures/frame_picture.h"
#include "tool/pictures/gallery_page.h"
#include "tool/pictures/label_name.h"
#include "tool/pictures/level_picture.h"

namespace tavro::level_tool {

namespace {

// The page shows each pixel as 2 x 2, more on wide screens: always a whole number of them.
constexpr int kShownScale = 2;
constexpr std::string_view kTileset = "tavro.tsx";
constexpr std::string_view kTilesetPicture = "tavro.png";

bool Safe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

}  // namespace

std::string GalleryStem(const std::string& file) {
  std::string name =
      file == kStandardStream
          ? std::string("standard-input")
          : WithoutExtension(std::filesystem::path(file).filename().string(), ".RAW");
  for (char& c : name)
    if (!Safe(c)) c = '_';
  // Neither hidden nor a name the folder has a meaning of its own for ("..").
  if (name.starts_with('.')) name[0] = '_';
  return name.empty() ? "level" : name;
}

int Gallery(const Run& run) {
  const std::string* o = run.Value("output");
  if (o == nullptr || *o == kStandardStream)
    throw UsageError("gallery: give the folder to write with -o DIR");
  const std::filesystem::path dir(*o);
  const std::vector<std::string> files = SortedInputs(run);
  // Counted as each level's files are written, and timed from the first read.
  Progress progress(files.size() > 1 ? run.progress : nullptr, "gallery", files.size());
  // Every level is read before anything is written; all pictures are as wide as the widest.
  LevelReader levels(run);
  int last_column = kColumns;
  for (const std::string& file : files) {
    levels.Load(file);
    last_column = std::max(last_column, LastMarkerColumn());
  }
  std::error_code ec;
  std::filesystem::create_directories(dir / "levels", ec);
  if (ec) throw ToolError(ShownOutput((dir / "levels").string()) + ": " + ec.message());

  const FrameArea area = LevelArea(last_column);
  // No cursor: code 0 is the cursor that draws nothing.
  Edit_X = 1;
  Edit_Y = 1;
  Current = 0;
  std::vector<GalleryEntry> entries;
  // The tile set's own files are tavro.tsx and tavro.png.
  std::set<std::string> stems = {"tavro"};
  for (const std::string& file : files) {
    std::string stem = GalleryStem(file);
    for (int n = 2; stems.contains(stem); ++n) stem = GalleryStem(file) + "-" + std::to_string(n);
    stems.insert(stem);
    const std::string base = (dir / "levels" / stem).string();
    for (const char* extension : {".png", ".RAW", ".LEV", ".tmx"})
      RefuseOverwrite(file, base + extension);
    levels.Load(file);
    GalleryEntry entry{LabelName(file), stem, CheckLevel(), ""};
    std::string map;
    try {
      map = WriteTmx(MapOfLevel(ExternalTileset(kTileset)));
    } catch (const ToolError& e) {
      entry.no_map = e.what();
    }
    ComposeFrame();
    std::vector<std::pair<std::string, std::string>> outputs = {
        {base + ".png", EncodePng(AreaImage(Buffer, area, 1, false, MarksOf(entry.report)))}};
    if (!map.empty()) outputs.push_back({base + ".tmx", std::move(map)});
    WriteOutputs(run, outputs);
    // The level file and its assembler source as the editor saves them.
    std::string raw = base + ".RAW", lev = base + ".LEV";
    WriteWithEditor(run, StrFile2, raw, SaveLevel);
    WriteWithEditor(run, StrFile1, lev, ExportLevel);
    entries.push_back(std::move(entry));
    progress.Done(entries.size());
  }
  progress.Wipe();
  const std::string tileset = (dir / "levels" / kTileset).string();
  WriteOutputs(run, {{tileset, WriteTsx(LevelTileset(kTilesetPicture), kTilePixels, kTilePixels)},
                     {(dir / "levels" / kTilesetPicture).string(), EncodePng(TilesetImage())}});
  const std::string page = (dir / "index.html").string();
  const std::string title =
      std::to_string(entries.size()) + (entries.size() == 1 ? " level" : " levels");
  WriteOutput(run, page,
              GalleryPage(title, entries,
                          {PictureWidth(area, 1), PictureHeight(area, 1, false), kShownScale}));
  run.out << ShownOutput(page) << "\n";
  return 0;
}

}  // namespace tavro::level_tool

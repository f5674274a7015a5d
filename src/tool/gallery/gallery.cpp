#include "tool/gallery/gallery.h"

#include <filesystem>
#include <set>

#include "files/binary_level.h"
#include "files/export_level.h"
#include "level/level.h"
#include "platform/shown_text.h"
#include "render/compose.h"
#include "render/frame_buffer.h"
#include "tool/common/input.h"
#include "tool/common/progress.h"
#include "tool/common/sort_option.h"
#include "tool/forms/check.h"
#include "tool/gallery/gallery_folder.h"
#include "tool/gallery/gallery_page.h"
#include "tool/maps/tiled_map.h"
#include "tool/maps/tmx.h"
#include "tool/pictures/finding_marks.h"
#include "tool/pictures/frame_picture.h"
#include "tool/pictures/label_name.h"
#include "tool/pictures/level_picture.h"
#include "tool/pictures/level_survey.h"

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
  const std::string* title = run.Value("title");
  if (title != nullptr && title->find_first_not_of(" \t") == std::string::npos)
    throw UsageError("gallery: --title needs a title, not only spaces");
  const std::filesystem::path dir(*o);
  const std::vector<std::string> files = SortedInputs(run);
  // Counted as each level's files are written, and timed from the first read.
  Progress progress(files.size() > 1 ? run.progress : nullptr, "gallery", files.size());
  // All pictures are as wide as the widest.
  LevelReader levels(run);
  const std::optional<LevelSurvey> survey = SurveyLevels(run, levels, files, false);
  if (!survey) return 2;
  GalleryFolder folder(run.platform.files().host().calls, *o, files);
  folder.Start();

  const FrameArea area = LevelArea(survey->last_column);
  HideCursor();
  std::vector<GalleryEntry> entries;
  // The tile set's own files are tavro.tsx and tavro.png.
  std::set<std::string> stems = {"tavro"};
  for (const std::string& file : files) {
    std::string stem = GalleryStem(file);
    for (int n = 2; stems.contains(stem); ++n) stem = GalleryStem(file) + "-" + std::to_string(n);
    stems.insert(stem);
    const std::string base = "levels/" + stem;
    levels.Load(file);
    GalleryEntry entry{LabelName(file), stem, CheckLevel(), ""};
    std::string map;
    try {
      map = WriteTmx(MapOfLevel(ExternalTileset(kTileset)));
    } catch (const ToolError& e) {
      entry.no_map = e.what();
    }
    ComposeFrame();
    folder.Add(base + ".png", EncodePng(AreaImage(Buffer, area, 1, false, MarksOf(entry.report))));
    if (!map.empty()) folder.Add(base + ".tmx", map);
    // The level file and its assembler source as the editor saves them.
    StrFile2 = (dir / (base + ".RAW")).string();
    StrFile1 = (dir / (base + ".LEV")).string();
    folder.Add(base + ".RAW", EditorOutput(StrFile2, SaveLevel, run));
    folder.Add(base + ".LEV", EditorOutput(StrFile1, ExportLevel, run));
    entries.push_back(std::move(entry));
    progress.Done(entries.size());
  }
  progress.Wipe();
  folder.Add("levels/" + std::string(kTileset),
             WriteTsx(LevelTileset(kTilesetPicture), kTilePixels, kTilePixels));
  folder.Add("levels/" + std::string(kTilesetPicture), EncodePng(TilesetImage()));
  // A title from the command line is shown as a file's name is: nothing in it can act.
  folder.Add("index.html",
             GalleryPage(title != nullptr ? ShownText(*title) : "", entries,
                         {PictureWidth(area, 1), PictureHeight(area, 1, false), kShownScale}));
  folder.Place();
  run.out << ShownOutput((dir / "index.html").string()) << "\n";
  return 0;
}

}  // namespace tavro::level_tool

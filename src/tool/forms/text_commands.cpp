/*
 * Turns a level into its text form and back, and compares two levels. The two conversions meet in
 * the shared level model: one side fills it, the other writes it out, so reading has to come
 * first. The comparison instead holds both levels as strings. Bad usage and refused input leave as
 * exceptions.
 */
#include "tool/forms/text_commands.h"

#include "files/binary_level.h"
#include "level/level.h"
#include "tool/common/input.h"
#include "tool/common/quote.h"
#include "tool/forms/diff.h"
#include "tool/forms/text_form.h"
#include "tool/pictures/diff_picture.h"
#include "tool/pictures/label_name.h"

namespace tavro::level_tool {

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
  // For maze.txt the default name is maze.RAW.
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
  // LevelOfText fills the model row by row, so only a text accepted to its end may be saved.
  WriteWithEditor(run, StrFile2, out, SaveLevel);
  return 0;
}

int Diff(const Run& run) {
  if (run.line.files.size() != 2)
    throw UsageError("diff: two files to compare, not " + std::to_string(run.line.files.size()));
  const std::string* png = run.Value("png");
  // The differences themselves go to run.out, so the picture needs a file of its own.
  if (png != nullptr && (*png == kStandardStream || Run::NamesDirectory(*png)))
    throw UsageError("diff: --png names the picture's file");
  if (png == nullptr && (run.line.Has("label-before") || run.line.Has("label-after")))
    throw UsageError("diff: --label-before and --label-after name the sides of --png's picture");
  const std::string before = ReadLevelInput(run.line.files[0], run.platform.files());
  const std::string after = ReadLevelInput(run.line.files[1], run.platform.files());
  if (png != nullptr) {
    for (const std::string& input : run.line.files) RefuseOverwrite(input, *png);
    // git difftool's sides are temporary files of one name: only labels say which is which.
    auto label = [&](std::string_view option, const std::string& file) {
      const std::string* given = run.Value(option);
      return given != nullptr ? ShownWhole(*given) : LabelName(file);
    };
    // Written even when the levels are equal, and before any difference is printed.
    WriteOutput(
        run, *png,
        EncodePng(DiffPicture(before, after, label("label-before", run.line.files[0]),
                              label("label-after", run.line.files[1]), ScaleOption(run), run.err)));
  }
  return DiffLevels(before, after, run.out) ? 1 : 0;
}

}  // namespace tavro::level_tool

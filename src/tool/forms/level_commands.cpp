/*
 * Carries out the commands that load levels into the model and write what the editor's code makes
 * of them. Options are read and unsuitable outputs refused before an input is loaded, so a mistake
 * on the command line costs no work and leaves no file. Export and Render then act on the level in
 * the model, which is why loading comes right before them. Sheet only gathers its options and
 * inputs and leaves the drawing to WriteSheet.
 */
#include "tool/forms/level_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "files/binary_level.h"
#include "files/export_level.h"
#include "level/level.h"
#include "render/compose.h"
#include "tool/common/bounded_input.h"
#include "tool/common/input.h"
#include "tool/common/numbers.h"
#include "tool/common/sort_option.h"
#include "tool/common/tool_error.h"
#include "tool/forms/export_form.h"
#include "tool/forms/info.h"
#include "tool/pictures/frame_picture.h"
#include "tool/pictures/sheet.h"

namespace tavro::level_tool {

namespace {

// Hides the cursor first, so a picture has one only when the option asks for it; the cursor's
// variables are set once all three parts have passed.
void CursorOption(const Run& run) {
  HideCursor();
  const std::string* value = run.Value("cursor");
  if (value == nullptr) return;
  std::vector<int> parts;
  std::string_view rest = *value;
  while (true) {
    const auto comma = rest.find(',');
    const auto n = ParseInt(rest.substr(0, comma));
    // Stops at the first part that is no number: "3,x,7" leaves one part, and the count below
    // refuses it.
    if (!n) break;
    parts.push_back(*n);
    // Must come before the removal: npos + 1 wraps to 0, and the last part would be read again
    // without end.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // The count is tested first, so the parts are indexed only when there are three. The ranges also
  // make the narrowing casts below lossless.
  if (parts.size() != 3 || parts[0] < 1 || parts[0] > kColumns || parts[1] < 1 ||
      parts[1] > kRows || parts[2] < 0 || parts[2] > kLastCode)
    throw UsageError("render: --cursor is X,Y,CODE with X 1.." + std::to_string(kColumns) +
                     ", Y 1.." + std::to_string(kRows) + " and CODE 0.." +
                     std::to_string(kLastCode) + ", not '" + *value + "'");
  Edit_X = static_cast<std::uint16_t>(parts[0]);
  Edit_Y = static_cast<std::uint16_t>(parts[1]);
  Current = static_cast<std::uint8_t>(parts[2]);
}

}  // namespace

// L.RAW leads to L.LEV; a name without .RAW just gets .LEV added.
std::string ExportOutput(const Run& run, const std::string& input) {
  return run.Output(input, WithoutExtension(input, ".RAW") + ".LEV");
}

namespace {

// The case matters: a name ending in ".lev" is loaded as a level file.
bool IsExport(std::string_view input) { return input.ends_with(".LEV"); }

// A .LEV holds all that its level file does; only one that export wrote, byte for byte, is
// taken for a level, so that no hand-edited source is drawn as something it does not say.
void LoadExport(const Run& run, const std::string& input) {
  // One byte past the limit, so that LevelOfExport can see a file is too long and refuse it.
  const std::string bytes = ReadBoundedInput(input, kMaxExportBytes + 1);
  const std::optional<std::string> level = LevelOfExport(bytes, run.platform);
  if (!level) throw ToolError(ShownInput(input) + ": not a .LEV as export writes it for a level");
  PutLevel(*level);
}

}  // namespace

std::string RenderOutput(const Run& run, const std::string& input) {
  // L.RAW and L.LEV both lead to L.png.
  return run.Output(input, WithoutExtension(input, IsExport(input) ? ".LEV" : ".RAW") + ".png");
}

int Export(const Run& run, const std::string& input) {
  const std::string out = ExportOutput(run, input);
  // Before the input is read, so that a refused output stops the command early.
  RefuseOverwrite(input, out);
  LoadInput(run, input);
  // ExportLevel takes the level from the model, so LoadInput has to come first.
  WriteWithEditor(run, StrFile1, out, ExportLevel);
  return 0;
}

int Render(const Run& run, const std::string& input) {
  const int scale = ScaleOption(run);
  CursorOption(run);
  const std::string out = RenderOutput(run, input);
  RefuseBinaryOnTerminal(run, out, "a PNG picture is");
  RefuseOverwrite(input, out);
  if (IsExport(input))
    LoadExport(run, input);
  else
    LoadInput(run, input);
  // The picture is then taken from the last frame that CaptureVideo kept, so nothing may present
  // another in between.
  ComposeFrame();
  WriteOutput(run, out,
              EncodePng(FrameImage(run.platform.video().frame().data(), scale,
                                   run.line.flags.contains("aspect"))));
  return 0;
}

int Info(const Run& run, const std::string& input) {
  LoadInput(run, input);
  // A heading is printed only for several files. The first is known by its address, so `input`
  // must refer to the element of run.line.files itself; a copy would get the blank line too.
  if (run.line.files.size() > 1)
    run.out << (&input == &run.line.files.front() ? "" : "\n") << "==> " << ShownInput(input)
            << " <==\n";
  DescribeLevel(run.out);
  return 0;
}

int Sheet(const Run& run) {
  const std::string* o = run.Value("output");
  // There is no name to fall back on, as a sheet is made from many inputs.
  if (o == nullptr) throw UsageError("sheet: give the picture to write with -o FILE.png");
  RefuseBinaryOnTerminal(run, *o, "a PNG picture is");
  SheetOptions options;
  if (const std::string* value = run.Value("columns")) {
    const auto n = ParseInt(*value);
    if (!n || *n < 1 || *n > 64)
      throw UsageError("sheet: --columns must be a whole number from 1 to 64, not '" + *value +
                       "'");
    options.columns = *n;
  }
  options.scale = ScaleOption(run);
  options.aspect = run.line.flags.contains("aspect");
  options.screen = run.line.flags.contains("screen");
  options.findings = !run.line.flags.contains("no-findings");
  const std::vector<std::string> files = SortedInputs(run);
  // Every input is compared with the picture's name before WriteSheet starts.
  for (const std::string& input : files) RefuseOverwrite(input, *o);
  return WriteSheet(run, files, options, *o);
}

}  // namespace tavro::level_tool

#include "tool/pictures/label_font.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/shown_text.h"
#include "posix/posix_module.h"
#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace {

// The module's entry, loaded on the first call and kept for the rest of the run.
NewLabelDrawer LoadModule() {
  static const NewLabelDrawer entry = [] {
    std::string error;
    const std::optional<std::string> folder = ProgramFolder(error);
    if (!folder) throw ToolError("cannot draw the labels: " + error);
    // Where the install puts it beside the program, as the build tree does too.
    const std::string path = *folder + TAVRO_LABELS_MODULE;
    const std::optional<PosixModule> module = PosixModule::Open(path, error);
    const std::string shown = ShownText(path);
    if (!module) {
      // The loader's reason begins with the path itself, when it is the module that is
      // missing, and with the library's name when one of its own is.
      if (error.starts_with(path + ": ")) error.erase(0, path.size() + 2);
      throw ToolError("cannot load the label module " + shown + ": " + ShownText(error));
    }
    const auto version = reinterpret_cast<LabelsVersion>(module->Find(kLabelsVersionSymbol));
    const auto make = reinterpret_cast<NewLabelDrawer>(module->Find(kNewLabelDrawerSymbol));
    if (version == nullptr || make == nullptr)
      throw ToolError("cannot load the label module " + shown + ": it is no label module");
    if (std::string(version()) != TAVRO_VERSION)
      throw ToolError("cannot load the label module " + shown + ": it is of version " +
                      ShownText(version()) + ", tavro-level of " + TAVRO_VERSION +
                      "; install both from one build");
    return make;
  }();
  return entry;
}

}  // namespace

LabelFont::LabelFont(int pixels, std::ostream& warnings) {
  std::string no_font;
  drawer_.reset(LoadModule()(pixels, &no_font));
  if (!drawer_)
    warnings << "tavro-level: " << no_font << "; the picture is drawn without its labels\n";
}

LabelFont::~LabelFont() = default;

int LabelFont::LineHeight() const { return drawer_ ? drawer_->LineHeight() : 0; }

Image LabelFont::Draw(const std::vector<TextLine>& lines, int width, Rgb background) const {
  if (drawer_) return drawer_->Draw(lines, width, background);
  Image none;
  none.width = width;
  return none;
}

Image LabelFont::DrawOne(const TextLine& line, Rgb background) const {
  if (!drawer_) return Image{};
  TextLine one = line;
  one.max_lines = 1;
  return Draw({one}, std::max(drawer_->Width(line), 1), background);
}

}  // namespace tavro::level_tool

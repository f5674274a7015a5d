/*
 * Draws levels into one PNG, holding a single band of cells in memory at a time. WriteSheet
 * surveys all the levels first, because the PNG header needs the final size before any row is
 * written. It then loads each level into the shared model and has SheetWriter draw it from there,
 * so Load and Add must alternate. SheetWriter fills a band from left to right, sends it out when
 * the last column is reached, and ends with the legend. The rows sent must add up to
 * layout.height, or PngRowWriter throws.
 */
#include "tool/pictures/sheet.h"

#include <algorithm>
#include <sstream>

#include "level/level.h"
#include "render/compose.h"
#include "render/frame_buffer.h"
#include "tool/common/input.h"
#include "tool/common/output_stream.h"
#include "tool/forms/check.h"
#include "tool/pictures/finding_marks.h"
#include "tool/pictures/label_font.h"
#include "tool/pictures/label_name.h"
#include "tool/pictures/level_picture.h"
#include "tool/pictures/level_survey.h"
#include "tool/pictures/png_rows.h"

namespace tavro::level_tool {

namespace {

constexpr Rgb kCountColour{190, 190, 190};
constexpr Rgb kLegendBackground{24, 24, 24};
constexpr int kPlacelessLines = 2;  // each finding without a cell

std::string PelletCount(unsigned n) {
  return std::to_string(n) + (n == 1 ? " pellet" : " pellets");
}

// All sizes are in pixels of the finished picture, already scaled. The values are fixed before
// SheetWriter is made, which keeps only a reference to them.
struct Layout {
  FrameArea area;
  int columns, rows;
  int picture_width, picture_height, label_height;
  int placeless_lines;  // room under each label for the findings without a cell
  KindSet kinds;
  int width, height;
  int CellHeight() const { return picture_height + label_height; }
};

void FillRows(std::vector<std::uint8_t>& rows, Rgb colour) {
  // Testing i + 2 against the size keeps the three writes inside the vector, even when it is
  // empty.
  for (std::size_t i = 0; i + 2 < rows.size(); i += 3) {
    rows[i] = colour.r;
    rows[i + 1] = colour.g;
    rows[i + 2] = colour.b;
  }
}

class SheetWriter {
 public:
  SheetWriter(const Run& run, const SheetOptions& options, const std::string& output,
              const Layout& layout, const LabelFont& font)
      : options_(options),
        layout_(layout),
        font_(font),
        out_(run, output),
        png_(layout.width, layout.height, [this](std::string_view b) { out_.Write(b); }) {
    // The band covers one row of cells without the frame lines above and below, which GreyRows
    // writes straight to the PNG.
    band_.width = layout.width;
    band_.height = layout.CellHeight();
    band_.pixels.resize(static_cast<std::size_t>(band_.width) * band_.height * 3);
    GreyRows(kFrameWidth);
  }

  // The level in the model into the next place.
  void Add(const std::string& file) {
    const int column = added_ % layout_.columns;
    // A new band starts all grey. This wipes the previous band's pictures, paints the frame
    // between columns, and leaves unused places of a short last row grey.
    if (column == 0) FillRows(band_.pixels, kFrameGrey);
    ComposeFrame();
    const CheckReport report = CheckLevel();
    // With pictures 100 pixels wide, column 0 starts at 2 and column 1 at 2 + 102 = 104.
    const int left = kFrameWidth + column * (layout_.picture_width + kFrameWidth);
    DrawArea(Buffer, layout_.area, options_.scale, options_.aspect,
             options_.findings ? MarksOf(report) : std::vector<CellMark>{}, band_, left, 0);
    Paste(font_.Draw(Label(file, report), layout_.picture_width, kLabelBackground), band_, left,
          layout_.picture_height);
    ++added_;
    if (column == layout_.columns - 1) EndBand();
  }

  void Finish() {
    // A last row that is not full has not been sent by Add, so it is sent here.
    if (added_ % layout_.columns != 0) EndBand();
    const Image legend =
        Legend(font_, layout_.kinds, layout_.width, options_.scale, kLegendBackground);
    for (int y = 0; y < legend.height; ++y)
      png_.Row(legend.pixels.data() + static_cast<std::size_t>(y) * legend.width * 3);
    if (legend.height > 0) GreyRows(kFrameWidth);
    // The PNG ends first, because its last bytes still pass through the sink into out_.
    png_.Finish();
    out_.Finish();
  }

 private:
  std::vector<TextLine> Label(const std::string& file, const CheckReport& report) const {
    std::vector<TextLine> lines = {{LabelName(file), kNameColour, kNameLines}};
    if (!options_.findings) {
      lines.push_back({PelletCount(report.pellets), kCountColour});
      return lines;
    }
    lines.push_back(
        {PelletCount(report.pellets) + ", " + FindingCount(report.findings.size()), kCountColour});
    int placeless = 0;
    for (const Finding& f : report.findings) {
      if (f.cell) continue;
      lines.push_back({f.message, ColourOf(f.kind), kPlacelessLines});
      ++placeless;
    }
    // Blank entries bring each label up to the line count of the level with the most placeless
    // findings, which is the room the layout reserved.
    for (; placeless < layout_.placeless_lines; ++placeless)
      lines.push_back({"", kCountColour, kPlacelessLines});
    return lines;
  }

  void EndBand() {
    for (int y = 0; y < band_.height; ++y)
      png_.Row(band_.pixels.data() + static_cast<std::size_t>(y) * band_.width * 3);
    GreyRows(kFrameWidth);
  }

  void GreyRows(int n) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(layout_.width) * 3);
    FillRows(row, kFrameGrey);
    for (int i = 0; i < n; ++i) png_.Row(row.data());
  }

  const SheetOptions& options_;
  const Layout& layout_;
  const LabelFont& font_;
  // out_ must be declared before png_: members are built in this order, and png_ sends its header
  // through out_ while it is being constructed.
  OutputStream out_;
  PngRowWriter png_;
  Image band_;
  int added_ = 0;
};

}  // namespace

int WriteSheet(const Run& run, const std::vector<std::string>& files, const SheetOptions& options,
               const std::string& output) {
  HideCursor();
  LevelReader levels(run);
  // Each level's area, and the room its label needs.
  const std::optional<LevelSurvey> survey = SurveyLevels(run, levels, files, options.findings);
  if (!survey) return 2;
  const LabelFont font(kLabelPixels * options.scale, run.err);
  Layout layout{};
  layout.area = options.screen ? ScreenArea() : LevelArea(survey->last_column);
  // Fewer files than columns give a narrower sheet: 3 files with 4 columns make 3 columns.
  layout.columns = std::min(options.columns, static_cast<int>(files.size()));
  // Rounds up, so 7 files in 4 columns take (7 + 3) / 4 = 2 rows.
  layout.rows = (static_cast<int>(files.size()) + layout.columns - 1) / layout.columns;
  layout.picture_width = PictureWidth(layout.area, options.scale);
  layout.picture_height = PictureHeight(layout.area, options.scale, options.aspect);
  layout.placeless_lines = survey->placeless;
  // The name's lines, one line of counts, and kPlacelessLines for each placeless finding of the
  // level that has the most.
  layout.label_height = font.LineHeight() * (kNameLines + 1 + kPlacelessLines * survey->placeless);
  layout.kinds = survey->kinds;
  layout.width = kFrameWidth + layout.columns * (layout.picture_width + kFrameWidth);
  // The legend is drawn here just for its height. SheetWriter::Finish draws it again with the same
  // arguments, and both must come out equally high.
  const int legend_height =
      Legend(font, layout.kinds, layout.width, options.scale, kLegendBackground).height;
  // Mirrors the rows SheetWriter sends: 2 rows of cells 100 high and a legend of 20 give 2 + 2 *
  // 102 + 22 = 228.
  layout.height = kFrameWidth + layout.rows * (layout.CellHeight() + kFrameWidth) +
                  (legend_height > 0 ? legend_height + kFrameWidth : 0);

  // Told only once the picture is written.
  std::ostringstream places;
  SheetWriter sheet(run, options, output, layout, font);
  for (std::size_t i = 0; i < files.size(); ++i) {
    levels.Load(files[i]);
    sheet.Add(files[i]);
    const int at = static_cast<int>(i);
    places << at % layout.columns + 1 << "," << at / layout.columns + 1 << ": "
           << ShownInput(files[i]) << "\n";
  }
  sheet.Finish();
  // The picture on standard output leaves the places to standard error.
  (output == kStandardStream ? run.err : run.out) << places.str();
  return 0;
}

}  // namespace tavro::level_tool

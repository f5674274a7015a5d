/*
 * Runs check and info over the files on the command line, either as text through ForEachInput or
 * as one JSON document through JsonReport. Both forms of check get their findings from CheckFile,
 * so they cannot disagree. Each file in turn replaces the level in the model, so its report has to
 * be complete before the next is loaded. In the JSON form a file's status is 0, 1 when check found
 * something, or 2 when it failed with a ToolError, and the highest becomes the exit status.
 */
#include "tool/forms/report_commands.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/shown_text.h"
#include "tool/common/bloc_codes.h"
#include "tool/common/input.h"
#include "tool/common/markers.h"
#include "tool/forms/check.h"
#include "tool/forms/export_form.h"
#include "tool/forms/level_commands.h"

namespace tavro::level_tool {

namespace {

using Json = nlohmann::ordered_json;

// The version of the documents' layout; a field once written keeps its name and meaning.
constexpr int kJsonVersion = 1;

// No option means text; any other value is refused before a file is read.
bool JsonFormat(const Run& run) {
  const std::string* format = run.Value("format");
  if (format == nullptr || *format == "text") return false;
  if (*format == "json") return true;
  throw UsageError(run.line_command + ": --format is text or json, not '" + *format + "'");
}

// A finding with the file it belongs to, which for a stale export is the .LEV and not the input.
struct FileFinding {
  std::string file;  // as given: text output escapes it, JSON in its own way
  std::optional<Cell> cell;
  std::string message;
};

struct CheckedFile {
  std::vector<FileFinding> findings;
  unsigned pellets = 0;
};

// The bytes are kept in `level` as well as in the model, because the export beside the file is
// compared with them after the check.
CheckedFile CheckFile(const Run& run, const std::string& input) {
  const std::string level = ReadLevelInput(input, run.platform.files());
  PutLevel(level);
  const CheckReport report = CheckLevel();
  // The pellet count is taken over at once; the findings are copied below, each with its file's
  // name.
  CheckedFile checked{{}, report.pellets};
  for (const Finding& f : report.findings)
    checked.findings.push_back({InputName(input), f.cell, f.message});
  // The .LEV is made from the .RAW; one left behind by a merge or a hand edit builds a
  // level other than the one reviewed.
  if (const auto stale = StaleExportBeside(input, level, run.platform))
    checked.findings.push_back({*stale, std::nullopt,
                                "not the export of " + ShownInput(input) +
                                    "; run tavro-level export " + ShownInput(input)});
  return checked;
}

// Prints "FILE:X,Y: message" for a finding on a cell and "FILE: message" for one on the whole
// level, then the pellet count even when nothing was found.
int CheckText(const Run& run, const std::string& input) {
  const CheckedFile checked = CheckFile(run, input);
  for (const FileFinding& f : checked.findings) {
    run.out << ShownText(f.file);
    if (f.cell) run.out << ":" << f.cell->x << "," << f.cell->y;
    run.out << ": " << f.message << "\n";
  }
  run.out << ShownInput(input) << ": " << checked.pellets
          << (checked.pellets == 1 ? " pellet\n" : " pellets\n");
  return checked.findings.empty() ? 0 : 1;
}

// x and y are null for a finding without a cell, so every finding has the same fields.
Json CheckJson(const Run& run, const std::string& input) {
  const CheckedFile checked = CheckFile(run, input);
  Json findings = Json::array();
  for (const FileFinding& f : checked.findings)
    findings.push_back({{"file", f.file},
                        {"x", f.cell ? Json(f.cell->x) : Json()},
                        {"y", f.cell ? Json(f.cell->y) : Json()},
                        {"message", f.message}});
  // JsonReport takes "status" out of this object and copies the other fields into the file's
  // entry.
  return {{"status", checked.findings.empty() ? 0 : 1},
          {"findings", findings},
          {"counts", {{"findings", checked.findings.size()}, {"pellets", checked.pellets}}}};
}

// Gives the facts that DescribeLevel prints as text, worked out here a second time, so a change to
// one belongs in the other.
Json InfoJson(const Run& run, const std::string& input) {
  LoadInput(run, input);
  Json starts = Json::array();
  for (const Marker& m : kMarkers) {
    const Cell c = StartCell(m);
    // The library makes a braced list an object only when each element is a pair led by a string,
    // so the two start bytes become an array of numbers.
    starts.push_back({{"id", m.id},
                      {"x", c.x},
                      {"y", c.y},
                      {"bytes", {m.x, m.y}},
                      {"on_corner", m.x % kGamePixelsPerCell == 0 && m.y % kGamePixelsPerCell == 0},
                      {"in_grid", InGrid(c)}});
  }
  std::array<unsigned, 256> counts{};
  unsigned pellets = 0;
  for (const std::uint8_t code : Level.cells) {
    ++counts[code];
    pellets += IsPellet(code) ? 1 : 0;
  }
  // Codes come out in rising order, and those no cell holds are left out.
  Json codes = Json::array();
  for (std::size_t code = 0; code < counts.size(); ++code)
    if (counts[code] != 0)
      codes.push_back({{"code", code},
                       {"cells", counts[code]},
                       {"name", CodeName(static_cast<std::uint8_t>(code))}});
  // Always 0: a start outside the grid is described here, not judged.
  return {{"status", 0}, {"starts", starts}, {"codes", codes}, {"counts", {{"pellets", pellets}}}};
}

// Every file in turn, one entry each; a file that cannot be read is an entry with its
// error, told on standard error as well, and the others are still done.
int JsonReport(const Run& run, Json (*each)(const Run&, const std::string&)) {
  Json files = Json::array();
  int worst = 0;
  for (const std::string& input : run.line.files) {
    Json entry = {{"file", InputName(input)}};
    // Only a ToolError becomes an entry; any other exception leaves the loop, and no document is
    // printed.
    try {
      // The whole report is made before the entry is touched, so a file that fails keeps no
      // half-filled fields.
      Json report = each(run, input);
      entry["status"] = report["status"];
      // Set to null on success, so that every entry has the field; the library keeps fields in the
      // order they are added.
      entry["error"] = nullptr;
      for (auto& [key, value] : report.items())
        if (key != "status") entry[key] = value;
    } catch (const ToolError& e) {
      run.err << "tavro-level: " << e.what() << "\n";
      entry["status"] = 2;
      entry["error"] = e.what();
    }
    // Files with statuses 0, 2 and 1 give 2.
    worst = std::max(worst, entry["status"].get<int>());
    files.push_back(entry);
  }
  const Json document = {{"version", kJsonVersion},
                         {"command", run.line_command},
                         {"status", worst},
                         {"files", files}};
  // A file's name need not be UTF-8; JSON must be.
  run.out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  return worst;
}

}  // namespace

int CheckCommand(const Run& run) {
  // The format is settled first, since JSON needs all files in one document while text is printed
  // file by file.
  if (JsonFormat(run)) return JsonReport(run, CheckJson);
  return ForEachInput(run, [&](const std::string& input) { return CheckText(run, input); });
}

int InfoCommand(const Run& run) {
  if (JsonFormat(run)) return JsonReport(run, InfoJson);
  return ForEachInput(run, [&](const std::string& input) { return Info(run, input); });
}

}  // namespace tavro::level_tool

/*
 * Runs the commands merge and take. Merge turns each file into a Side with ReadSide, lets FormOf
 * choose the form to write, merges with MergeLevels, and writes the result before it lists the
 * conflicts. With --inner, MergeInner uses MergeBases instead and may write an unsettled base,
 * which a later merge reads as its BASE. Take copies named units from one level into another and
 * reports the difference. Both commands read all their inputs before writing, since the output is
 * by default one of those inputs.
 */
#include "tool/git/merge_commands.h"

#include <array>
#include <optional>
#include <sstream>
#include <vector>

#include "level/level.h"
#include "level/level_bytes.h"
#include "platform/shown_text.h"
#include "tool/common/bounded_input.h"
#include "tool/common/input.h"
#include "tool/common/quote.h"
#include "tool/forms/diff.h"
#include "tool/forms/export_form.h"
#include "tool/git/merge.h"

namespace tavro::level_tool {

namespace {

// One side of a merge: a level file, the .LEV that export wrote for one, or a merge base
// with unsettled units.
struct Side {
  // A level file or an export has no unsettled bits, so this one type serves all three forms.
  MergeBase base;
  enum Form { kLevelFile, kExport, kMergeBase } form = kLevelFile;
  // Set only for an empty file. It does not affect the merge, as the unsettled bits do that work;
  // it only changes how a conflict words its missing base.
  bool none = false;  // git gave no base: the level is new on both sides
};

constexpr std::size_t kMaxSideBytes = kMaxExportBytes;
static_assert(kMergeBaseHeading.size() + 3 * kUnits + 3 * kMarkers.size() + 32 < kMaxSideBytes,
              "a merge base with unsettled units is read within the bounds of a .LEV");

// Nothing known of any unit: the base of sides that came to be apart.
MergeBase NothingSettled() {
  MergeBase base{std::string(kLevelFileBytes, '\0'), {}};
  base.unsettled.set();
  return base;
}

// Tries the forms in turn: a level file by length, then an export, then, if `base_form` allows, an
// empty file or a written merge base. OURS and THEIRS of a final merge pass false, because they
// must be whole levels.
Side ReadSide(const Run& run, const std::string& file, std::string_view role,
              const std::string& name, bool base_form) {
  // The block also covers the throw at its own end, so a wrong form and a failed read both get the
  // level's name and the side in front.
  try {
    // Reading one byte past the bound lets the message below tell a file that is too long from one
    // that just fits.
    const std::string bytes =
        file == kStandardStream ? ReadTextInput(file) : ReadBoundedInput(file, kMaxSideBytes + 1);
    // Length alone decides: any 450 bytes are taken as a level. A written merge base cannot be
    // mistaken for one, since its cells alone take 440 * 3 = 1320 bytes.
    if (bytes.size() == kLevelFileBytes) return {{bytes, {}}, Side::kLevelFile};
    if (auto level = LevelOfExport(bytes, run.platform)) return {{*level, {}}, Side::kExport};
    if (base_form) {
      // Empty input is tested before ReadMergeBase, which would refuse it for its length.
      if (bytes.empty()) return {NothingSettled(), Side::kMergeBase, true};
      if (auto base = ReadMergeBase(bytes)) return {*base, Side::kMergeBase};
    }
    throw ToolError(ShownInput(file) + ": " +
                    (bytes.size() > kMaxSideBytes ? "more than " + std::to_string(kMaxSideBytes)
                                                  : std::to_string(bytes.size())) +
                    " bytes, neither a level file (" + std::to_string(kLevelFileBytes) +
                    " bytes) nor a .LEV as export writes it" +
                    (base_form ? " nor a merge base that merge --inner wrote" : ""));
  } catch (const ToolError& e) {
    // What git passes are temporary files: the path being merged and the side say more.
    throw ToolError(name + " (" + std::string(role) + "): " + e.what());
  }
}

// The form the merge writes: that of the level files and exports among the sides, which must
// agree; nullopt when all three are merge bases.
std::optional<Side::Form> FormOf(const std::vector<Side>& sides, const std::string& name) {
  std::optional<Side::Form> form;
  for (const Side& side : sides) {
    // A merge base has no say in the form, so an unsettled BASE with two exports still gives an
    // export.
    if (side.form == Side::kMergeBase) continue;
    if (form && *form != side.form)
      throw ToolError(name + ": a level file and a .LEV cannot be merged with each other");
    form = side.form;
  }
  return form;
}

// git merges the merge bases of a criss-cross history with this before the merge itself, and
// takes what it writes as their one base, whatever the status: so nothing here may fail
// without saying so in what it writes. A side that cannot be read leaves every unit unsettled.
int MergeInner(const Run& run, const std::string& out, const std::string& name) {
  const auto& files = run.line.files;
  MergeBase merged;
  std::optional<Side::Form> form;
  // Only reading and merging are covered. An error while writing the result is not turned into an
  // unsettled base.
  try {
    std::vector<Side> sides;
    // All three sides may be merge bases here, because git can feed the result of one inner merge
    // into the next.
    for (std::size_t i = 0; i < 3; ++i)
      sides.push_back(ReadSide(run, files[i], std::array{"base", "ours", "theirs"}[i], name, true));
    form = FormOf(sides, name);
    merged = MergeBases(sides[0].base, sides[1].base, sides[2].base);
  } catch (const ToolError& e) {
    run.err << "tavro-level: " << e.what() << "\n"
            << name << ": every unit is unsettled in the merge base, so that the merge conflicts "
            << "wherever the two sides differ\n";
    // Replaces whatever was merged. As its units are all unsettled, the test below chooses the
    // merge base's text form whatever `form` holds.
    merged = NothingSettled();
  }
  // A level or an export needs every unit settled and a form to copy. If all three sides were
  // merge bases, `form` is empty and the text form is written even when nothing is unsettled.
  if (merged.unsettled.none() && form)
    WriteOutput(run, out,
                *form == Side::kExport ? ExportOf(merged.level, run.platform) : merged.level);
  else
    WriteOutput(run, out, WriteMergeBase(merged));
  return 0;
}

}  // namespace

// Returns 0 for a clean merge and 1 when conflicts remain; unreadable sides and usage errors leave
// by exception.
int Merge(const Run& run) {
  if (run.line.files.size() != 3)
    throw UsageError("merge: three files, BASE OURS THEIRS, not " +
                     std::to_string(run.line.files.size()));
  const std::string& ours_file = run.line.files[1];
  const std::string* o = run.Value("output");
  const std::string out = o != nullptr ? *o : ours_file;
  // A given output is checked against BASE and THEIRS but not OURS, since writing over OURS is
  // what happens by default.
  if (o != nullptr) {
    RefuseOverwrite(run.line.files[0], out);
    RefuseOverwrite(run.line.files[2], out);
  }
  const std::string* given_name = run.Value("name");
  const std::string name = given_name != nullptr ? ShownText(*given_name) : ShownInput(ours_file);
  // Branches off before any reading, because the inner merge must answer an unreadable side with
  // an unsettled base, where the code below lets the error through.
  if (run.line.Has("inner")) return MergeInner(run, out, name);

  // Nothing is written until all three are read: a side that is no level leaves OURS as it was.
  const Side base = ReadSide(run, run.line.files[0], "base", name, true);
  const Side ours = ReadSide(run, ours_file, "ours", name, false);
  const Side theirs = ReadSide(run, run.line.files[2], "theirs", name, false);
  // Ours and theirs were read without base forms, so FormOf finds a form here and the comparison
  // is a plain choice between export and level file.
  const bool exported = FormOf({base, ours, theirs}, name) == Side::kExport;
  // Only the level file is binary; an export is text and may go to a terminal.
  if (!exported) RefuseBinaryOnTerminal(run, out, "a binary level file is");

  const MergeResult merged = MergeLevels(base.base, ours.base.level, theirs.base.level);
  // Written even when there are conflicts, and before they are listed, so the messages describe a
  // file that is already in place.
  WriteOutput(run, out, exported ? ExportOf(merged.level, run.platform) : merged.level);
  // A cell is shown as "NAME:7,3:" and a marker as "NAME: mok:". An empty c.base means an
  // unsettled unit and must not reach DescribeUnit; base.none then tells a level new on both sides
  // from merge bases that differ.
  for (const Conflict& c : merged.conflicts)
    run.err << name << (c.unit.marker ? ": " : ":") << UnitName(c.unit) << ": conflict: base "
            << (!c.base.empty() ? DescribeUnit(c.unit, c.base)
                : base.none     ? std::string("none (the level is new on both sides)")
                                : std::string("unsettled (the merge bases differ)"))
            << ", ours " << DescribeUnit(c.unit, c.ours) << ", theirs "
            << DescribeUnit(c.unit, c.theirs) << "\n";
  if (merged.conflicts.empty()) return 0;
  const std::size_t n = merged.conflicts.size();
  run.err << name << ": " << n << (n == 1 ? " conflict holds" : " conflicts hold")
          << " ours; 'tavro-level take' copies a unit from another level\n";
  // Git takes a nonzero status from a merge driver as a conflict and leaves the path unmerged,
  // with the file just written in the work tree.
  return 1;
}

int Take(const Run& run) {
  const auto& files = run.line.files;
  if (files.size() < 3)
    throw UsageError("take: FROM.RAW INTO.RAW and at least one cell X,Y or start marker");
  // Every unit name is parsed before a level is read, so one bad name ends the command with
  // nothing changed.
  std::vector<Unit> units;
  for (std::size_t i = 2; i < files.size(); ++i) {
    const auto unit = ParseUnit(files[i]);
    if (!unit)
      throw UsageError("take: '" + Shown(files[i]) + "' is neither a cell X,Y (1.." +
                       std::to_string(kColumns) + ", 1.." + std::to_string(kRows) +
                       ") nor a start marker (mok, ghost_a, ghost_b, ghost_c, ghost_d)");
    units.push_back(*unit);
  }
  const std::string& into = files[1];
  const std::string* o = run.Value("output");
  const std::string out = o != nullptr ? *o : into;
  RefuseBinaryOnTerminal(run, out, "a binary level file is");
  // Guards FROM only; INTO is the default output and may be replaced.
  RefuseOverwrite(files[0], out);
  const std::string from = ReadLevelInput(files[0], run.platform.files());
  const std::string before = ReadLevelInput(into, run.platform.files());
  // A copy is changed so that `before` stays whole for the diff.
  std::string after = before;
  // Bytes come from `from` and not from the level being changed, so the order of the units does
  // not matter and a repeated one has no further effect.
  for (const Unit& unit : units) PutUnit(after, unit, UnitBytes(from, unit));
  // What changed goes where it cannot mix with a level written to standard output.
  std::ostringstream changes;
  DiffLevels(before, after, changes);
  // The level goes out before the list of changes is printed, so a write that throws reports no
  // change.
  WriteOutput(run, out, after);
  (out == kStandardStream ? run.err : run.out) << changes.str();
  return 0;
}

// The counts of 440 cells and five markers are typed out here, so a change to the units must be
// repeated in this text by hand.
constexpr std::string_view kMergeHelp =
    R"HELP(Usage: tavro-level merge BASE OURS THEIRS [-o OUT] [--name NAME] [--inner]

A three-way merge of levels, made to be git's merge driver (its %O %A %B):
OURS and THEIRS both come from BASE, and the merge is written over OURS (or
to OUT). Each of the 440 cells is a unit, and so is each of the five start
markers, its two start bytes together:
  - a unit changed on one side only takes that side;
  - a unit changed alike on both sides takes it;
  - a unit changed differently on each side is a conflict, and keeps OURS.
The result is always a whole level. Each conflict is listed on standard
error, one line a unit, with the three sides in words:
  NAME:7,3: conflict: base 11 (dot), ours 2 (solid wall, horizontal), theirs 16 (power dot)
  NAME: mok: conflict: base 10,18 (bytes 108,204), ours ..., theirs ...
To settle a conflict another way than ours, copy the unit from THEIRS (or
any level) with "tavro-level take THEIRS OURS 7,3 mok".
The three may also be .LEV files that export wrote: they are read back to
their levels, merged alike, and the merge's export is written, so that a
.LEV merged beside its .RAW stays the export of it. Nothing but a whole
level, or a whole export, is ever written.

Where branches have merged each other, two sides have more than one merge
base, and git first merges those into one with the driver that
merge.NAME.recursive names: that merge is --inner. A unit that the merge
bases settled differently is unsettled in the base it writes, a file of its
own that only BASE may be; in the merge itself, a unit unsettled in BASE is
a conflict unless OURS and THEIRS hold it alike. An empty BASE, a level new
on both sides, leaves every unit unsettled.

Options:
  -o, --output OUT  where the merge goes (default: over OURS)
      --name NAME   what the messages call the level (git's %P)
      --inner       merge merge bases into one (git's merge.NAME.recursive)
  -h, --help        show this help

Exit status: 0 a clean merge, 1 conflicts (the result is written, each
conflict holding ours), 2 a file that is not a level or cannot be read, or a
usage error; then nothing is written and OURS is left as it was. With
--inner, 0 once the base is written: a side that is no level leaves every
unit unsettled, and a line says so.

Example:
  git config merge.tavro.driver "tavro-level merge %O %A %B --name %P"
  echo '*.RAW merge=tavro' >> .git/info/attributes
)HELP";

// The ranges and marker ids are fixed text here, while the error in Take builds its ranges from
// kColumns and kRows but also spells out the ids; all of them must stay in step with ParseUnit.
constexpr std::string_view kTakeHelp =
    R"HELP(Usage: tavro-level take FROM.RAW INTO.RAW UNIT... [-o OUT]

Copies the units named, each a cell X,Y (1..20, 1..22) or a start marker
(mok, ghost_a, ghost_b, ghost_c, ghost_d), from level FROM into level INTO,
and writes INTO (or OUT), listing what changed as diff does. After a merge
conflict, this takes their side of a unit; in git, stage 3 of the path holds
theirs.

Options:
  -o, --output OUT  where the level goes (default: over INTO)
  -h, --help        show this help

Exit status: 0 done, 2 a file that is not a level or cannot be read, or a
usage error.

Example:
  git show :3:levels/L.RAW | tavro-level take - levels/L.RAW 7,3 mok
)HELP";

}  // namespace tavro::level_tool

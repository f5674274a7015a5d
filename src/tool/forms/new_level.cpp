#include "tool/forms/new_level.h"

#include <filesystem>
#include <string_view>

#include "level/level.h"
#include "platform/shown_text.h"
#include "tool/common/bloc_codes.h"
#include "tool/common/input.h"
#include "tool/forms/check.h"
#include "tool/forms/export_form.h"
#include "tool/forms/text_form.h"

namespace tavro::level_tool {

namespace {

// Room to draw in: a wall around the grid, a power dot in each corner inside it joined by a
// ring of dots, the Mok at the foot and the ghosts in the middle, all on open cells.
constexpr std::string_view kTemplate = R"LEVEL(
 1 |┌─────────────────────────────────────┐ |
 2 |│ o . . . . . . . . . . . . . . . . o │ |
 3 |│ .                                 . │ |
 4 |│ .                                 . │ |
 5 |│ .                                 . │ |
 6 |│ .                                 . │ |
 7 |│ .                                 . │ |
 8 |│ .                                 . │ |
 9 |│ .                                 . │ |
10 |│ .                                 . │ |
11 |│ .                                 . │ |
12 |│ .                                 . │ |
13 |│ .                                 . │ |
14 |│ .                                 . │ |
15 |│ .                                 . │ |
16 |│ .                                 . │ |
17 |│ .                                 . │ |
18 |│ .                                 . │ |
19 |│ .                                 . │ |
20 |│ .                                 . │ |
21 |│ o . . . . . . . . . . . . . . . . o │ |
22 |└─────────────────────────────────────┘ |
mok     10,20
ghost_a 10,11
ghost_b 11,11
ghost_c 10,12
ghost_d 11,12
)LEVEL";

// The walls and starts of the level in the model, and a dot on every other cell the Mok can
// reach from its start: the maze is kept, and the pellets are laid afresh.
void KeepWallsAndStarts() {
  const std::array<bool, kCells> reached = CellsTheMokReaches();
  for (std::uint16_t x = 1; x <= kColumns; ++x)
    for (std::uint16_t y = 1; y <= kRows; ++y) {
      std::uint8_t& code = Level(x, y);
      if (!IsWall(code)) code = reached[(x - 1) * kRows + (y - 1)] ? kDot : 0;
    }
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // A link counts, even one that leads nowhere: writing would replace it.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

constexpr std::string_view kNewHelp =
    R"HELP(Usage: tavro-level new NAME [--from LEVEL.RAW] [--force]

Writes a level to begin with, NAME.RAW and NAME.LEV, as the editor saves them,
ready for "tavro NAME" (press L to load it): a wall around the grid, a power
dot in each corner inside it joined by a ring of 72 pellets, the Mok's start
at the foot (cell 10,20) and the four ghosts' in the middle (cells 10,11 to
11,12). It passes check. NAME is the name the editor is started with;
NAME.RAW names the same level.

With --from, the new level has the walls and the five starts of LEVEL.RAW,
and a dot on every other cell the Mok can reach from its start; the other
cells are empty. Whatever check finds in it is printed on standard error,
and the exit status is then 1.

A level is never written over: when NAME.RAW or NAME.LEV is there already,
even as a link, new refuses with exit status 2 and writes nothing, unless the
option --force is given. Both files are written, or neither.

Options:
  --from LEVEL.RAW  take the walls and starts of this level
  --force           replace NAME.RAW and NAME.LEV if they are there
  -h, --help        show this help

Example:
  tavro-level new LEVEL4 --from LEVEL3.RAW
)HELP";

int NewLevel(const Run& run) {
  if (run.line.files.size() != 1)
    throw UsageError("new: one name, not " + std::to_string(run.line.files.size()));
  std::string base = run.File();
  // The level's file named in place of the editor's name of it.
  if (base.ends_with(".RAW")) base.resize(base.size() - 4);
  if (base.empty() || base == kStandardStream || base.ends_with('/'))
    throw UsageError("new: '" + ShownText(run.File()) + "' names no level");
  const std::string raw = base + ".RAW", lev = base + ".LEV";
  if (!run.line.Has("force"))
    for (const std::string& file : {raw, lev})
      if (Exists(file))
        throw ToolError(ShownText(file) +
                        " is there already; choose another name, or give --force to replace it");
  if (const std::string* from = run.Value("from")) {
    RefuseOverwrite(*from, raw);
    LoadInput(run, *from);
    KeepWallsAndStarts();
  } else {
    LevelOfText(kTemplate);
  }
  const std::string level = LevelBytes();
  WriteOutputs(run, {{raw, level}, {lev, ExportOf(level, run.platform)}});
  run.out << "wrote " << ShownText(raw) << " and " << ShownText(lev) << "; 'tavro "
          << ShownText(base) << "' edits it (press L to load it)\n";
  // A level laid on another's walls can still need work: say so as check would.
  int status = 0;
  PutLevel(level);
  for (const Finding& f : CheckLevel().findings) {
    run.err << ShownText(raw);
    if (f.cell) run.err << ":" << f.cell->x << "," << f.cell->y;
    run.err << ": " << f.message << "\n";
    status = 1;
  }
  return status;
}

}  // namespace tavro::level_tool

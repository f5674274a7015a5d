// tavro-level merge and take: the three-way merge unit by unit, what it writes and says, the
// files it refuses, the .LEV merged as its level; and check's .LEV beside its .RAW.

#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"
#include "tool/git/merge.h"

namespace tavro {
namespace {

using level_tool::MergeLevels;
using testing::LevelFixture;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

std::size_t CellAt(int x, int y) { return static_cast<std::size_t>((x - 1) * 22 + (y - 1)); }
std::size_t MarkerAt(std::size_t marker) { return 440 + 2 * marker; }

std::string With(std::string level, std::size_t at, std::string bytes) {
  level.replace(at, bytes.size(), bytes);
  return level;
}

const std::string kBase = LevelFixture("check/clean.level");

TEST(MergeLevels, EachCellAndEachMarkerIsAUnit) {
  struct Case {
    std::string name;
    std::string ours, theirs, merged;
    std::size_t conflicts;
  };
  const std::string wall = With(kBase, CellAt(7, 3), "\x02");
  const std::string power = With(kBase, CellAt(7, 3), "\x10");
  const std::vector<Case> cases = {
      {"nothing changed", kBase, kBase, kBase, 0},
      {"ours only", wall, kBase, wall, 0},
      {"theirs only", kBase, wall, wall, 0},
      {"alike", wall, wall, wall, 0},
      {"differently", wall, power, wall, 1},
      {"two cells, one each", wall, With(kBase, CellAt(8, 3), "\x10"),
       With(wall, CellAt(8, 3), "\x10"), 0},
      // Cell 7,3 and cell 8,3 lie 22 bytes apart; a byte's neighbours are 7,2 and 7,4.
      {"neighbouring bytes", wall, With(kBase, CellAt(7, 4), "\x10"),
       With(wall, CellAt(7, 4), "\x10"), 0},
      {"a marker moved on one side", kBase, With(kBase, MarkerAt(3), "\x54\x54"),
       With(kBase, MarkerAt(3), "\x54\x54"), 0},
      // Half of each move would put the marker where neither side did.
      {"a marker's x on one side, its y on the other", With(kBase, MarkerAt(0), "\x54"),
       With(kBase, MarkerAt(0) + 1, "\x60"), With(kBase, MarkerAt(0), "\x54"), 1},
      {"a cell and a marker in conflict", With(wall, MarkerAt(4), "\x0c\x0c"),
       With(power, MarkerAt(4), "\x18\x18"), With(wall, MarkerAt(4), "\x0c\x0c"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = MergeLevels(kBase, c.ours, c.theirs);
    EXPECT_EQ(result.level, c.merged);
    EXPECT_EQ(result.conflicts.size(), c.conflicts);
  }
}

class MergeCommand : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) { WriteBytes(dir / name, bytes); }
  std::string Get(const std::string& name) { return ReadBytes(dir / name).value_or("(none)"); }
  testing::ProcessResult Tool(const std::vector<std::string>& args) {
    return RunLevelTool(args, dir.path());
  }
  TempDir dir;
};

TEST_F(MergeCommand, AConflictKeepsOursListsEachUnitAndExitsOne) {
  const std::string ours = With(With(kBase, CellAt(7, 3), "\x02"), MarkerAt(0), "\x78\x60");
  const std::string theirs =
      With(With(With(kBase, CellAt(7, 3), "\x10"), MarkerAt(0), "\x54\x60"), CellAt(1, 2), "\x10");
  Put("base", kBase);
  Put("ours", ours);
  Put("theirs", theirs);
  const auto r = Tool({"merge", "base", "ours", "theirs", "--name", "levels/L.RAW"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "levels/L.RAW:7,3: conflict: base 11 (dot), ours 2 (solid wall, horizontal), theirs "
            "16 (power dot)\n"
            "levels/L.RAW: mok: conflict: base 10,17 (bytes 108,192), ours 11,9 (bytes 120,96), "
            "theirs 8,9 (bytes 84,96)\n"
            "levels/L.RAW: 2 conflicts hold ours; 'tavro-level take' copies a unit from another "
            "level\n");
  EXPECT_EQ(Get("ours"), With(ours, CellAt(1, 2), "\x10"));
}

TEST_F(MergeCommand, ACleanMergeGoesOverOursOrToOutput) {
  Put("base", kBase);
  Put("ours", With(kBase, CellAt(7, 3), "\x02"));
  Put("theirs", With(kBase, CellAt(9, 9), "\x10"));
  const std::string merged = With(With(kBase, CellAt(7, 3), "\x02"), CellAt(9, 9), "\x10");

  auto r = Tool({"merge", "base", "ours", "theirs", "-o", "out.RAW"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Get("out.RAW"), merged);
  EXPECT_EQ(Get("ours"), With(kBase, CellAt(7, 3), "\x02"));

  r = Tool({"merge", "base", "ours", "theirs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Get("ours"), merged);
}

TEST_F(MergeCommand, AFileThatIsNoLevelIsExitTwoAndNothingIsWritten) {
  const std::string ours = With(kBase, CellAt(7, 3), "\x02");
  struct Case {
    std::string role;
    std::size_t which;  // 0 base, 1 ours, 2 theirs
    std::string bytes;  // empty: no file at all
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"base", 0, kBase.substr(0, 449),
       "449 bytes, neither a level file (450 bytes) nor a .LEV as export writes it"},
      {"ours", 1, kBase + "<<<<<<< HEAD\n",
       "463 bytes, neither a level file (450 bytes) nor a .LEV as export writes it"},
      {"theirs", 2, "", "file not found (error 2)"},
      {"theirs", 2, std::string(5000, '1'),
       "more than 4096 bytes, neither a level file (450 bytes) nor a .LEV as export writes it"},
  };
  const std::vector<std::string> names = {"b.RAW", "o.RAW", "t.RAW"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role + ": " + c.reason);
    TempDir here;
    std::vector<std::string> sides = {kBase, ours, With(kBase, CellAt(9, 9), "\x10")};
    for (std::size_t i = 0; i < 3; ++i) {
      if (i != c.which) WriteBytes(here / names[i], sides[i]);
      if (i == c.which && !c.bytes.empty()) WriteBytes(here / names[i], c.bytes);
    }
    const auto r =
        RunLevelTool({"merge", "b.RAW", "o.RAW", "t.RAW", "--name", "L.RAW"}, here.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "tavro-level: L.RAW (" + c.role + "): " + names[c.which] + ": " + c.reason + "\n");
    EXPECT_EQ(ReadBytes(here / "o.RAW"), c.which == 1 ? c.bytes : ours);
  }
}

TEST_F(MergeCommand, LevFilesMergeAsTheirLevelsAndGiveTheMergesExport) {
  const std::string ours = With(kBase, CellAt(7, 3), "\x02");
  const std::string theirs = With(With(kBase, CellAt(7, 3), "\x10"), MarkerAt(2), "\x54\x54");
  Put("base.RAW", kBase);
  Put("ours.RAW", ours);
  Put("theirs.RAW", theirs);
  Put("merged.RAW", With(ours, MarkerAt(2), "\x54\x54"));
  ASSERT_EQ(Tool({"export", "base.RAW", "ours.RAW", "theirs.RAW", "merged.RAW"}).status, 0);

  auto r = Tool({"merge", "base.LEV", "ours.LEV", "theirs.LEV", "--name", "L.LEV"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("L.LEV:7,3: conflict: base 11 (dot), ours 2"), std::string::npos) << r.err;
  EXPECT_EQ(Get("ours.LEV"), Get("merged.LEV"));

  // An export is read only as export writes it: a byte more and it is no .LEV.
  Put("edited.LEV", Get("base.LEV") + "\r\n");
  r = Tool({"merge", "edited.LEV", "ours.LEV", "theirs.LEV"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("(base): edited.LEV: "), std::string::npos) << r.err;
  // Nor is a level merged with a .LEV.
  r = Tool({"merge", "base.LEV", "ours.RAW", "theirs.LEV"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tavro-level: ours.RAW: a level file and a .LEV cannot be merged with each other\n");
  EXPECT_EQ(Get("ours.RAW"), ours);
}

TEST_F(MergeCommand, TakeCopiesCellsAndMarkers) {
  const std::string from = With(With(kBase, CellAt(7, 3), "\x10"), MarkerAt(1), "\x54\x6c");
  const std::string into = With(kBase, CellAt(7, 3), "\x02");
  Put("from.RAW", from);
  Put("into.RAW", into);
  auto r = Tool({"take", "from.RAW", "into.RAW", "7,3", "ghost_a"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "7,3: 2 (solid wall, horizontal) -> 16 (power dot)\n"
            "ghost_a: 9,10 -> 8,10 (bytes 96,108 -> 84,108)\n");
  EXPECT_EQ(Get("into.RAW"), from);

  // The grid's far corners, the last row's included.
  const std::string corners =
      With(With(With(kBase, CellAt(20, 22), "\x02"), CellAt(1, 22), "\x10"), CellAt(20, 1), "\x0b");
  Put("corners.RAW", corners);
  r = Tool({"take", "corners.RAW", "into.RAW", "20,22", "1,22", "20,1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Get("into.RAW").substr(CellAt(20, 22), 1), "\x02");
  EXPECT_EQ(Get("into.RAW").substr(CellAt(1, 22), 1), "\x10");
  EXPECT_EQ(Get("into.RAW").substr(CellAt(20, 1), 1), "\x0b");

  for (const std::string unit : {"21,1", "0,5", "1,23", "20,0", "7", "ghost_e", "7,3,1"}) {
    SCOPED_TRACE(unit);
    r = Tool({"take", "from.RAW", "into.RAW", unit});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'" + unit + "' is neither a cell"), std::string::npos) << r.err;
  }
}

TEST(CheckBesideLev, ALevThatIsNotTheExportOfItsRawIsAFinding) {
  TempDir dir;
  const std::string clean = kBase;
  WriteBytes(dir / "L.RAW", clean);
  auto r = RunLevelTool({"check", "L.RAW"}, dir.path());
  EXPECT_EQ(r.status, 0);  // no .LEV: nothing to say of it

  ASSERT_EQ(RunLevelTool({"export", "L.RAW"}, dir.path()).status, 0);
  r = RunLevelTool({"check", "L.RAW"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "L.RAW: 252 pellets\n");

  WriteBytes(dir / "L.RAW", With(clean, CellAt(7, 3), "\x10"));
  r = RunLevelTool({"check", "L.RAW"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "L.LEV: not the export of L.RAW; run tavro-level export L.RAW\n"
            "L.RAW: 252 pellets\n");
}

}  // namespace
}  // namespace tavro

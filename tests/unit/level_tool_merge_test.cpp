// tavro-level merge and take: the three-way merge unit by unit, what it writes and says, the
// files it refuses, the .LEV merged as its level; and check's .LEV beside its .RAW.

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"
#include "tool/git/merge.h"

namespace tavro {
namespace {

using level_tool::MergeBase;
using level_tool::MergeBases;
using level_tool::MergeLevels;
using level_tool::ReadMergeBase;
using level_tool::UnitAt;
using level_tool::UnitIndex;
using level_tool::WriteMergeBase;
using testing::LevelFixture;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

// Cells are stored a column at a time, 22 bytes to a column, and x and y count from 1. Cell 7,3 is
// byte 6 * 22 + 2 = 134, and the last cell, 20,22, is byte 439. Outside 1 to 20 and 1 to 22 the
// sum gives some other cell's byte or none.
std::size_t CellAt(int x, int y) { return static_cast<std::size_t>((x - 1) * 22 + (y - 1)); }
// The five markers follow the 440 cell bytes, two bytes each, x before y: marker 0 is bytes 440
// and 441, marker 4 is bytes 448 and 449. Add 1 to reach a marker's y alone.
std::size_t MarkerAt(std::size_t marker) { return 440 + 2 * marker; }

// Overwrites as many bytes as it is given, so a level keeps its 450 bytes. A literal passed as
// bytes ends at its first NUL, so a zero byte has to be written another way, as the merge base
// form test does.
std::string With(std::string level, std::size_t at, std::string bytes) {
  level.replace(at, bytes.size(), bytes);
  return level;
}

// The common ancestor in nearly every test. The expected messages lean on its contents: 7,3 is a
// dot (11), the mok starts at bytes 108,192 and ghost_a at 96,108.
const std::string kBase = LevelFixture("check/clean.level");

// A merge base with no unit unsettled, as a plain level is when it serves as the base.
MergeBase Settled(const std::string& level) { return {level, {}}; }
// The level with the units at these places in the level file unsettled.
MergeBase Unsettled(const std::string& level, const std::vector<std::size_t>& at) {
  // The level's own bytes stay under the unsettled units, so a test can tell whether a merge goes
  // by the flag or by what lies beneath it.
  MergeBase base{level, {}};
  // A cell's unit number is taken to be its byte offset, but a marker is one unit of two bytes.
  // MarkerAt(4) is 448, and (448 - 440) / 2 gives back marker 4 for UnitIndex.
  for (const std::size_t i : at) base.unsettled.set(i < 440 ? i : UnitIndex({0, 0, (i - 440) / 2}));
  return base;
}

TEST(MergeLevels, EachCellAndEachMarkerIsAUnit) {
  struct Case {
    std::string name;
    std::string ours, theirs, merged;
    std::size_t conflicts;
  };
  const std::string wall = With(kBase, CellAt(7, 3), "\x02");
  const std::string power = With(kBase, CellAt(7, 3), "\x10");
  // In the case that splits a marker's x and y, the base's mok is at 108,192, ours at 84,192 and
  // theirs at 108,96. A merge byte by byte would give 84,96 without a conflict; as one unit it is
  // a conflict that holds ours, 84,192.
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
    // The level is compared as well as the count, since a conflict must still leave a whole level:
    // ours at the unit in conflict, and each side's lone changes elsewhere.
    const auto result = MergeLevels(Settled(kBase), c.ours, c.theirs);
    EXPECT_EQ(result.level, c.merged);
    EXPECT_EQ(result.conflicts.size(), c.conflicts);
  }
}

// Cell 7,3 in merges of merge bases, where a base may hold it unsettled ("?").
TEST(MergeBases, AUnitIsSettledOnlyWhereTheBasesCannotHideAChange) {
  struct Case {
    std::string base, ours, theirs;  // 7,3 on each: a code, or "?" for unsettled
    std::string merged;
  };
  const std::vector<Case> cases = {
      {"\x0b", "\x02", "\x0b", "\x02"},  // changed on one side
      {"\x0b", "\x0b", "\x10", "\x10"},
      {"\x0b", "\x10", "\x10", "\x10"},  // alike on both
      {"\x0b", "\x02", "\x10", "?"},     // differently: a conflict
      {"\x0b", "?", "\x0b", "?"},        // kept on one side, unsettled on the other
      {"\x0b", "?", "\x10", "?"},
      {"\x0b", "\x10", "?", "?"},
      {"\x0b", "?", "?", "?"},  // two unsettled units need not be unsettled alike
      {"?", "\x02", "\x0b", "?"},
      {"?", "\x02", "\x05", "?"},  // theirs holds the bytes that the unsettled base holds
      {"?", "?", "\x0b", "?"},
      {"?", "\x10", "\x10", "\x10"},
  };
  // An unsettled 7,3 has 5 beneath it, a code that differs from the base level's dot. The case
  // whose theirs is a settled 5 therefore fails if the merge compares bytes and overlooks the
  // flag.
  auto side = [](const std::string& code) {
    return code == "?" ? Unsettled(With(kBase, CellAt(7, 3), "\x05"), {CellAt(7, 3)})
                       : Settled(With(kBase, CellAt(7, 3), code));
  };
  for (const Case& c : cases) {
    // The codes are control characters, so PrintToString escapes them for the failure message.
    SCOPED_TRACE(::testing::PrintToString(c.base + "/" + c.ours + "/" + c.theirs));
    // Another cell changed on one side only shows that the rest still merges.
    MergeBase theirs = side(c.theirs);
    // Only the bytes change here, not the unsettled set, so 9,9 is a settled change on theirs
    // alone and must come through whatever becomes of 7,3.
    theirs.level[CellAt(9, 9)] = '\x10';
    const MergeBase merged = MergeBases(side(c.base), side(c.ours), theirs);
    EXPECT_EQ(merged.level[CellAt(9, 9)], '\x10');
    const std::size_t unit = UnitIndex({7, 3, std::nullopt});
    // The count over all units shows that nothing besides 7,3 became unsettled; the next line
    // shows that the one counted is 7,3.
    EXPECT_EQ(merged.unsettled.count(), c.merged == "?" ? 1u : 0u);
    EXPECT_EQ(merged.unsettled[unit], c.merged == "?");
    // Under an unsettled unit the byte means nothing, so it is compared only where the merge
    // settled on a code.
    if (c.merged != "?") {
      EXPECT_EQ(merged.level.substr(CellAt(7, 3), 1), c.merged);
    }
  }
}

TEST(MergeLevels, AUnitUnsettledInTheBaseConflictsUnlessBothSidesHoldItAlike) {
  // One cell and one marker are unsettled, to cover both kinds of unit. Ours changes the cell and
  // leaves marker 1 as the base's bytes have it, which must not count as having kept it.
  const MergeBase base = Unsettled(kBase, {CellAt(7, 3), MarkerAt(1)});
  const std::string ours = With(kBase, CellAt(7, 3), "\x10");
  struct Case {
    std::string name, theirs;
    std::size_t conflicts;
  };
  const std::vector<Case> cases = {
      {"alike", With(ours, CellAt(9, 9), "\x10"), 0},
      // Theirs kept what the base's own bytes hold: no side can be said to have kept it.
      {"theirs as the base's bytes", kBase, 1},
      {"a marker, one side moved", With(ours, MarkerAt(1), "\x54\x6c"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = MergeLevels(base, ours, c.theirs);
    EXPECT_EQ(result.conflicts.size(), c.conflicts);
    // An empty base tells a conflict over an unsettled unit from one where the base had bytes to
    // show.
    for (const auto& conflict : result.conflicts) EXPECT_EQ(conflict.base, "");
    // Without a conflict the only difference between the sides is 9,9, changed on theirs, so the
    // merge equals theirs. In the other cases the sides differ only at the unit in conflict, so
    // the merge equals ours.
    EXPECT_EQ(result.level, c.conflicts == 0 ? c.theirs : ours);
  }
}

TEST(MergeBaseForm, ReadsBackOnlyWhatItWrites) {
  // The last cell is set to ff so that row 22 ends in hex letters, which the refusals below need
  // to try upper case and a missing digit.
  MergeBase base = Unsettled(With(kBase, CellAt(20, 22), "\xff"), {CellAt(7, 3), MarkerAt(4)});
  base.level[CellAt(7, 3)] = 0;  // what an unsettled unit reads back as
  base.level.replace(MarkerAt(4), 2, std::string(2, '\0'));
  const std::string written = WriteMergeBase(base);
  // A level file is known by its 450 bytes, so the form must have another length or the two could
  // be mistaken for each other.
  EXPECT_NE(written.size(), 450u);
  const auto back = ReadMergeBase(written);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->level, base.level);
  EXPECT_EQ(back->unsettled, base.unsettled);
  // A heading, 22 rows of 20 cells, and a marker a line: 7,3 is row 3's seventh.
  std::vector<std::string> lines;
  // The split counts on a newline after the last line as well as between lines.
  for (std::size_t at = 0; at < written.size();) {
    const std::size_t end = written.find('\n', at);
    lines.push_back(written.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 1u + 22 + 5);
  EXPECT_EQ(lines[3].substr(6 * 3, 3), "?? ");
  EXPECT_EQ(lines[22].substr(19 * 3), "ff");
  EXPECT_EQ(lines[27], "ghost_d ?? ??");

  // Makes one change to a form that reads back, so that a refusal can come only from that change.
  // Text that is not found is reported by name before replace throws on the position.
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string s = written;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  const std::vector<std::string> refused = {
      "",
      kBase,
      written.substr(1),
      written + "\n",
      edited(" ff\n", " FF\n"),                      // upper case
      edited(" ff\n", " f\n"),                       // a digit short
      edited("\nghost_d ?? ??", "\nghost_d ?? 0b"),  // half a marker
      edited("\nmok ", "\nmok  "),
      edited(" ff\n", " ff\r\n"),
  };
  for (const std::string& bytes : refused) EXPECT_FALSE(ReadMergeBase(bytes).has_value()) << bytes;
}

class MergeCommand : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) { WriteBytes(dir / name, bytes); }
  // A file that is missing reads as "(none)", which equals no level, so a comparison fails and
  // shows the reason instead of stopping the test.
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
  // Both sides moved the mok to y byte 96 but to different x bytes, which is still one conflict
  // for the marker. The message gives cells and bytes: 120,96 is cell 120 / 12 + 1 = 11 by 96 / 12
  // + 1 = 9.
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
  // The file is written even at exit 1: theirs' lone change at 1,2 is in it, and the two conflicts
  // hold ours.
  EXPECT_EQ(Get("ours"), With(ours, CellAt(1, 2), "\x10"));
}

TEST_F(MergeCommand, ACleanMergeGoesOverOursOrToOutput) {
  Put("base", kBase);
  Put("ours", With(kBase, CellAt(7, 3), "\x02"));
  Put("theirs", With(kBase, CellAt(9, 9), "\x10"));
  const std::string merged = With(With(kBase, CellAt(7, 3), "\x02"), CellAt(9, 9), "\x10");

  // The run with -o comes first because the plain run below writes over ours, which both runs need
  // as input.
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
  // Only the base's reason mentions a merge base, as ours and theirs may not be one. The conflict
  // marker adds 13 bytes to 450, giving 463; past 4096 bytes the message gives the limit and no
  // count.
  const std::vector<Case> cases = {
      {"base", 0, kBase.substr(0, 449),
       "449 bytes, neither a level file (450 bytes) nor a .LEV as export writes it nor a merge "
       "base that merge --inner wrote"},
      {"ours", 1, kBase + "<<<<<<< HEAD\n",
       "463 bytes, neither a level file (450 bytes) nor a .LEV as export writes it"},
      {"theirs", 2, "", "file not found (error 2)"},
      {"theirs", 2, std::string(5000, '1'),
       "more than 4096 bytes, neither a level file (450 bytes) nor a .LEV as export writes it"},
  };
  const std::vector<std::string> names = {"b.RAW", "o.RAW", "t.RAW"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role + ": " + c.reason);
    // Each case has a directory of its own, so no file left by one case stands in for the file
    // another leaves out.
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
    // Ours is where a merge without -o writes, so its bytes show that a failed read, of whichever
    // side, came before any write.
    EXPECT_EQ(ReadBytes(here / "o.RAW"), c.which == 1 ? c.bytes : ours);
  }
}

TEST_F(MergeCommand, AnOutputThatIsBaseOrTheirsIsRefused) {
  const std::string ours = With(kBase, CellAt(7, 3), "\x02");
  const std::string theirs = With(kBase, CellAt(9, 9), "\x10");
  Put("b.RAW", kBase);
  Put("o.RAW", ours);
  Put("t.RAW", theirs);
  std::filesystem::create_symlink("t.RAW", dir / "link.RAW");
  // The same file is also reached by another spelling and through a symlink, so comparing the
  // names as text would let the last two through.
  for (const std::string out : {"b.RAW", "t.RAW", "./b.RAW", "link.RAW"}) {
    SCOPED_TRACE(out);
    const auto r = Tool({"merge", "b.RAW", "o.RAW", "t.RAW", "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavro-level: " + out + ": is the input file; give another name with -o\n");
    EXPECT_EQ(Get("b.RAW"), kBase);
    EXPECT_EQ(Get("o.RAW"), ours);
    EXPECT_EQ(Get("t.RAW"), theirs);
  }
}

// A criss-cross: two merge bases settled 7,3 differently, and alike at 9,9.
TEST_F(MergeCommand, InnerMergesMergeBasesIntoABaseThatKeepsTheirDisagreement) {
  const std::string both = With(kBase, CellAt(9, 9), "\x10");
  Put("base.RAW", kBase);
  Put("b1.RAW", With(both, CellAt(7, 3), "\x10"));
  Put("b2.RAW", With(both, CellAt(7, 3), "\x02"));
  // The two disagree on 7,3, yet the inner merge exits 0 and says nothing: the disagreement is
  // recorded in b1.RAW, the ours of this call, and is left for the outer merge to report.
  auto r = Tool({"merge", "--inner", "base.RAW", "b1.RAW", "b2.RAW", "--name", "L.RAW"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto merged = ReadMergeBase(Get("b1.RAW"));
  ASSERT_TRUE(merged.has_value()) << Get("b1.RAW");
  EXPECT_EQ(merged->unsettled.count(), 1u);
  EXPECT_EQ(merged->level[CellAt(9, 9)], '\x10');
  // Nothing loads it as a level.
  r = Tool({"check", "b1.RAW"});
  EXPECT_EQ(r.status, 2);

  struct Case {
    std::string name, ours, theirs;
    int status;
    std::string err;
  };
  const std::string tail =
      "L.RAW: 1 conflict holds ours; 'tavro-level take' copies a unit from another level\n";
  const std::vector<Case> cases = {
      {"the sides kept the bases' two settlements", With(both, CellAt(7, 3), "\x10"),
       With(both, CellAt(7, 3), "\x02"), 1,
       "L.RAW:7,3: conflict: base unsettled (the merge bases differ), ours 16 (power dot), theirs "
       "2 (solid wall, horizontal)\n" +
           tail},
      {"the sides settled it alike", With(both, CellAt(7, 3), "\x10"),
       With(With(both, CellAt(7, 3), "\x10"), CellAt(12, 5), "\x10"), 0, ""},
      {"the bases' agreement undone on one side", With(kBase, CellAt(7, 3), "\x10"),
       With(both, CellAt(7, 3), "\x10"), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("ours.RAW", c.ours);
    Put("theirs.RAW", c.theirs);
    // The base is the b1.RAW that the inner merge wrote, with 7,3 unsettled and 9,9 settled at 16.
    r = Tool({"merge", "b1.RAW", "ours.RAW", "theirs.RAW", "-o", "out.RAW", "--name", "L.RAW"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // Where 9,9 was settled alike in the bases and undone on ours, ours stands.
    EXPECT_EQ(Get("out.RAW"), c.status == 1
                                  ? c.ours
                                  : With(c.theirs, CellAt(9, 9), c.ours.substr(CellAt(9, 9), 1)));
  }
  // Only BASE may be one.
  Put("ours.RAW", Get("b1.RAW"));
  r = Tool({"merge", "base.RAW", "ours.RAW", "b2.RAW", "--name", "L.RAW"});
  EXPECT_EQ(r.status, 2);
  // Only the first digit of the size is held to: the 22 rows of 60 characters alone make 1320
  // bytes, and the heading and markers add to that.
  EXPECT_TRUE(r.err.starts_with("tavro-level: L.RAW (ours): ours.RAW: 1")) << r.err;
}

TEST_F(MergeCommand, InnerWritesALevelWhereNothingIsUnsettledAndNothingWhereItCannotRead) {
  Put("base.RAW", kBase);
  Put("b1.RAW", With(kBase, CellAt(7, 3), "\x10"));
  Put("b2.RAW", With(kBase, CellAt(9, 9), "\x10"));
  // Export writes each .LEV beside its .RAW, so the loop can run the same merge on both kinds and
  // expect the same kind back.
  ASSERT_EQ(Tool({"export", "base.RAW", "b1.RAW", "b2.RAW"}).status, 0);
  Put("merged.RAW", With(With(kBase, CellAt(7, 3), "\x10"), CellAt(9, 9), "\x10"));
  ASSERT_EQ(Tool({"export", "merged.RAW"}).status, 0);
  for (const std::string ext : {".RAW", ".LEV"}) {
    SCOPED_TRACE(ext);
    const auto r = Tool({"merge", "--inner", "base" + ext, "b1" + ext, "b2" + ext, "-o", "m"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Get("m"), Get("merged" + ext));
  }

  // git takes whatever the inner merge leaves: what cannot be read settles nothing.
  Put("short.RAW", kBase.substr(1));
  const auto r = Tool({"merge", "--inner", "base.RAW", "b1.RAW", "short.RAW", "--name", "L.RAW"});
  // An outer merge exits 2 on such a file. The inner one exits 0 and writes a base with every unit
  // unsettled, so a later merge can only find more conflicts, never take a side's change unasked.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "tavro-level: L.RAW (theirs): short.RAW: 449 bytes, neither a level file (450 bytes) "
            "nor a .LEV as export writes it nor a merge base that merge --inner wrote\n"
            "L.RAW: every unit is unsettled in the merge base, so that the merge conflicts "
            "wherever the two sides differ\n");
  const auto nothing = ReadMergeBase(Get("b1.RAW"));
  ASSERT_TRUE(nothing.has_value());
  EXPECT_TRUE(nothing->unsettled.all());
}

// git gives an empty base for a level added on both sides.
TEST_F(MergeCommand, AnEmptyBaseMergesTwoLevelsNewOnBothSides) {
  Put("empty", "");
  Put("ours.RAW", With(kBase, CellAt(7, 3), "\x10"));
  Put("theirs.RAW", With(kBase, CellAt(7, 3), "\x02"));
  auto r = Tool({"merge", "empty", "ours.RAW", "theirs.RAW", "--name", "L.RAW"});
  EXPECT_EQ(r.status, 1);
  // The message says that there is no base, where an unsettled unit would say that the merge bases
  // differ.
  EXPECT_EQ(r.err,
            "L.RAW:7,3: conflict: base none (the level is new on both sides), ours 16 (power dot), "
            "theirs 2 (solid wall, horizontal)\n"
            "L.RAW: 1 conflict holds ours; 'tavro-level take' copies a unit from another level\n");
  // With no base there is nothing to measure a change against, so two sides that are alike merge
  // cleanly and any difference is a conflict.
  Put("theirs.RAW", Get("ours.RAW"));
  r = Tool({"merge", "empty", "ours.RAW", "theirs.RAW"});
  EXPECT_EQ(r.status, 0) << r.err;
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
  // The .LEV written must be byte for byte what export makes of the merged level: ours at 7,3, and
  // the marker that only theirs moved.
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
  // The cell and ghost_a are the only places where the two levels differed, so taking both makes
  // INTO equal FROM and shows that nothing else was touched.
  EXPECT_EQ(Get("into.RAW"), from);

  // The grid's far corners, the last row's included.
  const std::string corners =
      With(With(With(kBase, CellAt(20, 22), "\x02"), CellAt(1, 22), "\x10"), CellAt(20, 1), "\x0b");
  // These are bytes 439, 21 and 418: the last cell byte before the markers, the end of the first
  // column and the start of the last one.
  Put("corners.RAW", corners);
  r = Tool({"take", "corners.RAW", "into.RAW", "20,22", "1,22", "20,1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Get("into.RAW").substr(CellAt(20, 22), 1), "\x02");
  EXPECT_EQ(Get("into.RAW").substr(CellAt(1, 22), 1), "\x10");
  EXPECT_EQ(Get("into.RAW").substr(CellAt(20, 1), 1), "\x0b");

  // Without a range check several of these would land on a real byte: 21,1 on 440, the mok's x;
  // 1,23 on 22, which is cell 2,1; and 20,0 on 417, which is cell 19,22.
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

  // Changes the .RAW after its export, so the .LEV beside it is out of date. The dot becomes a
  // power dot, which counts as a pellet too, so the total stays 252 and the stale .LEV is the only
  // finding.
  WriteBytes(dir / "L.RAW", With(clean, CellAt(7, 3), "\x10"));
  r = RunLevelTool({"check", "L.RAW"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "L.LEV: not the export of L.RAW; run tavro-level export L.RAW\n"
            "L.RAW: 252 pellets\n");

  // Found beside, not given: a FIFO there is neither read nor waited for.
  std::filesystem::remove(dir / "L.LEV");
  // Opening a FIFO to read normally blocks until something opens it to write, and nothing here
  // does, so a check that simply opened the .LEV would hang. It has to end with exit 2, a file it
  // could not read, not the 1 of a finding.
  ASSERT_EQ(mkfifo((dir / "L.LEV").c_str(), 0666), 0);
  r = RunLevelTool({"check", "L.RAW"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tavro-level: L.LEV: access denied (error 5)\n");
}

}  // namespace
}  // namespace tavro

// Writing the assembler source file.

#include "files/export_level.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "editor/program.h"
#include "files/binary_level.h"
#include "level/level.h"
#include "support/fake_platform.h"
#include "support/file_faults.h"
#include "support/golden.h"
#include "support/host_files.h"
#include "support/level_fixtures.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::FileFaults;
using testing::LevelFixture;
using testing::MatchesGolden;
using testing::OpenDescriptors;
using testing::ReadBytes;
using testing::SetVariedLevel;
using testing::TempDir;
using testing::WriteBytes;

namespace fs = std::filesystem;

// The file's lines, split at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  // The rest after the last line end is kept even when empty, so a text that ends in CR LF gives
  // one element more.
  lines.push_back(text.substr(from));
  return lines;
}

// Gives each test its own directory and a new level. Exports run inside ExitStatusOf, so a program
// exit becomes a status to compare.
class SourceExport : public ::testing::Test {
 protected:
  // A new level named dir/LEVEL1: StrFile1 is dir/LEVEL1.LEV.
  void SetUp() override { InitialiseModel(dir / "LEVEL1"); }
  std::string Lev() const { return dir / "LEVEL1.LEV"; }
  std::string Exported() {
    EXPECT_EQ(platform.ExitStatusOf(ExportLevel), std::nullopt);
    // A missing file becomes an empty text, so the caller's comparison fails instead of the read.
    return ReadBytes(Lev()).value_or("");
  }

  TempDir dir;
  FakePlatform platform;
};

TEST_F(SourceExport, ANewLevelIsTheWorkedExample) {
  const std::string text = Exported();
  EXPECT_TRUE(MatchesGolden(text, LevelFixture("new.LEV")));
  // The header has 29 characters before its line end. A row has 6 for the prefix, 20 times 3 for
  // the numbers and 2 for CR LF, 68 in all. The last row has no line end, which makes up for the
  // header's.
  EXPECT_EQ(text.size(), 29u + 22u * 68u);
  EXPECT_EQ(text.substr(0, 31), " dc.b 0,0,440,0,0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(text.back(), ',');
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"LEVEL1.LEV"});
}

TEST_F(SourceExport, AVariedLevelMatchesItsFixture) {
  SetVariedLevel();
  EXPECT_TRUE(MatchesGolden(Exported(), LevelFixture("varied.LEV")));
}

// Line 2 is row 1 from column 1 to 20, line 23 is row 22.
TEST_F(SourceExport, RowsTopToBottomColumnsLeftToRight) {
  struct Case {
    std::uint16_t x, y;
    std::size_t line, number;  // counted from 0; numbers after the prefix
  };
  // Square x,y is expected on line y as number x - 1, so 20,22 is the last number of the last
  // line.
  for (const Case c : {Case{2, 1, 1, 1}, Case{1, 2, 2, 0}, Case{20, 22, 22, 19}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    InitialiseModel(dir / "LEVEL1");
    Level(c.x, c.y) = 5;
    const auto lines = Lines(Exported());
    // One header and 22 rows; a line end after the last row would make it 24.
    ASSERT_EQ(lines.size(), 23u);
    for (std::size_t l = 1; l < lines.size(); ++l) {
      std::string expected = " dc.b ";
      for (std::size_t n = 0; n < 20; ++n) expected += l == c.line && n == c.number ? "5," : "11,";
      EXPECT_EQ(lines[l], expected) << "line " << l + 1;
    }
    // One of the 440 dots was overwritten with 5.
    EXPECT_EQ(lines[0], " dc.b 0,0,439,0,0,0,0,0,0,0,0");
  }
}

TEST_F(SourceExport, ThePelletCountIsTheDotsAndPowerDots) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> codes;  // the grid cycles through these, cell by cell
    const char* header;
  };
  // The second row holds the neighbours of 11 and 16, so counting a range of codes would be
  // noticed. In the third, 11 and 16 fill 110 cells each, 220 together.
  const Case cases[] = {
      {"all power dots", {16}, " dc.b 1,2,440,3,4,5,6,7,8,9,10"},
      {"none", {0, 1, 10, 12, 15, 17, 23, 200, 255}, " dc.b 1,2,0,3,4,5,6,7,8,9,10"},
      {"one in four", {11, 0, 16, 23}, " dc.b 1,2,220,3,4,5,6,7,8,9,10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t k = 0; k < kCells; ++k) Level.cells[k] = c.codes[k % c.codes.size()];
    std::uint8_t value = 1;
    // The distinct values 1 to 10 show the order of the start bytes in the header, with the count
    // between the second and the third.
    for (std::uint8_t* b : kStartBytes) *b = value++;
    EXPECT_EQ(Lines(Exported())[0], c.header);
  }
}

TEST_F(SourceExport, TextGoesOutIn128ByteBlocksAndTheRestAtClose) {
  FileFaults faults(platform.files);
  Exported();
  std::vector<std::string> writes;
  for (const auto& call : faults.calls)
    if (call.starts_with("write")) writes.push_back(call);
  std::vector<std::string> expected(11, "write 128");  // 1525 bytes
  // Eleven blocks take 1408 bytes, which leaves 117 for the close.
  expected.push_back("write 117");
  EXPECT_EQ(writes, expected);
}

TEST_F(SourceExport, ASecondExportReplacesTheWholeFile) {
  // The longer file goes first, so remains of it would show behind the shorter one.
  EXPECT_TRUE(MatchesGolden(Exported(), LevelFixture("new.LEV")));
  SetVariedLevel();  // a shorter file
  EXPECT_TRUE(MatchesGolden(Exported(), LevelFixture("varied.LEV")));
  EXPECT_TRUE(MatchesGolden(Exported(), LevelFixture("varied.LEV")));
}

TEST_F(SourceExport, AReadOnlySourceFileFailsWith5AfterTheLevelIsSaved) {
  WriteBytes(Lev(), "old source");
  fs::permissions(Lev(), fs::perms(0444));
  SetVariedLevel();
  // Both calls share one run; the RAW file compared below shows that the save had finished before
  // the exit.
  EXPECT_EQ(platform.ExitStatusOf([] {
    SaveLevel();
    ExportLevel();
  }),
            5);
  EXPECT_EQ(ReadBytes(dir / "LEVEL1.RAW"), ReadBytes(LevelFixture("varied.RAW")));
  EXPECT_EQ(ReadBytes(Lev()), "old source");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LEVEL1.LEV", "LEVEL1.RAW"}));
}

}  // namespace
}  // namespace tavro

// Saving and loading the binary level file.

#include "files/binary_level.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "editor/program.h"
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

// Gathers the start bytes through the pointers in kStartBytes, in that table's order, which is
// also their order at the end of the file.
std::string StartBytes() {
  std::string bytes;
  for (const std::uint8_t* b : kStartBytes) bytes += static_cast<char>(*b);
  return bytes;
}

// The grid in storage order, so that Cells() + StartBytes() can be compared directly with the 450
// bytes of a file.
std::string Cells() { return std::string(Level.cells.begin(), Level.cells.end()); }

// The model is global, so SetUp resets it before each test, and a test that needs another file
// name calls InitialiseModel again. The directory is declared before the platform and therefore
// outlives it.
class LevelFile : public ::testing::Test {
 protected:
  // A new level named dir/LEVEL1: StrFile2 is dir/LEVEL1.RAW.
  void SetUp() override { InitialiseModel(dir / "LEVEL1"); }
  std::string Raw() const { return dir / "LEVEL1.RAW"; }

  TempDir dir;
  FakePlatform platform;
};

TEST_F(LevelFile, ANewLevelIs440DotsAndTenZeros) {
  EXPECT_EQ(platform.ExitStatusOf(SaveLevel), std::nullopt);
  // Cell code 11, the dot, fills the 20 by 22 grid; the ten start bytes follow as zeros.
  EXPECT_EQ(ReadBytes(Raw()), std::string(440, '\x0B') + std::string(10, '\0'));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"LEVEL1.RAW"});
}

TEST_F(LevelFile, AVariedLevelMatchesItsFixture) {
  SetVariedLevel();
  EXPECT_EQ(platform.ExitStatusOf(SaveLevel), std::nullopt);
  EXPECT_TRUE(MatchesGolden(ReadBytes(Raw()), LevelFixture("varied.RAW")));
}

// The offset of a cell is (x - 1) * 22 + (y - 1). Cell (2, 1) gives 22, the first byte of the
// second column, and cell (20, 22) gives 19 * 22 + 21 = 439, the last byte of the grid.
TEST_F(LevelFile, CellsLieColumnByColumn) {
  struct Case {
    std::uint16_t x, y;
    std::size_t offset;
  };
  for (const Case c : {Case{1, 2, 1}, Case{2, 1, 22}, Case{20, 22, 439}}) {
    SCOPED_TRACE(c.offset);
    // Cleared in each round, so that the cell set next is the one non-zero byte in the file.
    Level.cells.fill(0);
    Level(c.x, c.y) = 7;
    ASSERT_EQ(platform.ExitStatusOf(SaveLevel), std::nullopt);
    std::string expected(450, '\0');
    expected[c.offset] = 7;
    EXPECT_EQ(ReadBytes(Raw()), expected);
  }
}

TEST_F(LevelFile, OneBlockOfTheGridThenTenSingleBytes) {
  FileFaults faults(platform.files);
  ASSERT_EQ(platform.ExitStatusOf(SaveLevel), std::nullopt);
  ASSERT_EQ(platform.ExitStatusOf(LoadLevel), std::nullopt);
  std::vector<std::string> transfers;
  // Opening, closing and other calls are dropped, which leaves the sizes and the order of the
  // transfers.
  for (const auto& call : faults.calls)
    if (call.starts_with("write") || call.starts_with("read")) transfers.push_back(call);
  std::vector<std::string> expected = {"write 440"};
  expected.insert(expected.end(), 10, "write 1");
  expected.push_back("read 440");
  expected.insert(expected.end(), 10, "read 1");
  EXPECT_EQ(transfers, expected);
}

TEST_F(LevelFile, LoadingGivesBackWhatWasSavedAndLeavesTheEditorStateAlone) {
  SetVariedLevel();
  ASSERT_EQ(platform.ExitStatusOf(SaveLevel), std::nullopt);
  const std::string cells = Cells(), starts = StartBytes();
  // Wipes the saved values from the model, so what is compared below must have come from the file.
  InitialiseModel(dir / "LEVEL1");
  // Values away from a new level's state, so that a load which reset or overwrote them would show.
  Edit_X = 20, Edit_Y = 22, Current = 23, Quit = true;
  ASSERT_EQ(platform.ExitStatusOf(LoadLevel), std::nullopt);
  EXPECT_EQ(Cells(), cells);
  EXPECT_EQ(StartBytes(), starts);
  EXPECT_EQ(Edit_X, 20);
  EXPECT_EQ(Edit_Y, 22);
  EXPECT_EQ(Current, 23);
  EXPECT_TRUE(Quit);
  EXPECT_EQ(ReadBytes(Raw()), ReadBytes(LevelFixture("varied.RAW")));  // load writes nothing
}

TEST_F(LevelFile, LoadsEveryByteAsItIs) {
  fs::copy_file(LevelFixture("varied.RAW"), Raw());
  ASSERT_EQ(platform.ExitStatusOf(LoadLevel), std::nullopt);
  // 200 has no tile picture and still loads, so no range check is applied to cell codes. It is
  // byte 1 of the file, cell (1, 2).
  EXPECT_EQ(Level(1, 2), 200);
  EXPECT_EQ(Level(2, 1), 5);
  EXPECT_EQ(Level(20, 22), 23);
  EXPECT_EQ(Level(1, 1), 0);
  // The explicit length is needed because the literal begins with a zero byte, at which a plain C
  // string would end.
  EXPECT_EQ(StartBytes(), std::string("\x00\x00\xE4\xFC\x0C\x18\xFF\x64\xE4\x00", 10));
  // and writes them back unchanged
  ASSERT_EQ(platform.ExitStatusOf(SaveLevel), std::nullopt);
  EXPECT_EQ(ReadBytes(Raw()), ReadBytes(LevelFixture("varied.RAW")));
}

// A short file fails with 100 at the read where it runs out; what was there is already in
// the model. Longer files load their first 450 bytes.
TEST_F(LevelFile, FileLengths) {
  const std::string fixture = *ReadBytes(LevelFixture("varied.RAW"));
  std::map<std::size_t, std::string> error_lines;
  for (const std::size_t length : {0, 439, 440, 449, 450, 451}) {
    SCOPED_TRACE(length);
    // A fresh platform for each length, so that stdout_bytes holds the message of this load alone.
    FakePlatform each;
    std::string file = fixture.substr(0, std::min<std::size_t>(length, 450));
    if (length > 450) file += '\x77';
    WriteBytes(Raw(), file);
    // Marks the model with a byte that shows where loading stopped. With 439 bytes, 439 cells come
    // from the file, and the last cell and the ten start bytes keep 0xEE.
    Level.cells.fill(0xEE);
    for (std::uint8_t* b : kStartBytes) *b = 0xEE;
    const auto status = each.ExitStatusOf(LoadLevel);
    EXPECT_EQ(status, length < 450 ? std::optional<int>(100) : std::nullopt);
    std::string expected = file.substr(0, 450);
    // Pads the expected model up to 450 bytes with the marker: 450 by length 0, 11 by 439, 10 by
    // 440, one by 449 and none from 450 on.
    expected += std::string(450 - expected.size(), '\xEE');
    EXPECT_EQ(Cells() + StartBytes(), expected);
    EXPECT_EQ(ReadBytes(Raw()), file);
    error_lines[length] = each.stdout_bytes;
  }
  // The grid read fails for 0 and 439 bytes; a start byte's read for 440 and 449.
  EXPECT_EQ(error_lines[0], error_lines[439]);
  EXPECT_EQ(error_lines[440], error_lines[449]);
  EXPECT_NE(error_lines[0], error_lines[440]);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(error_lines[0].rfind("Runtime error 100 at ", 0), 0u);
  EXPECT_EQ(error_lines[450], "");
}

// A load needs more than a readable file: one with mode 0444 is refused with 5, the same number as
// a directory. In each case the model must stay as InitialiseModel left it.
TEST_F(LevelFile, WhatCannotBeLoaded) {
  WriteBytes(dir / "READONLY.RAW", std::string(450, '\x01'));
  fs::permissions(dir / "READONLY.RAW", fs::perms(0444));
  fs::create_directory(dir / "DIR.RAW");
  const std::pair<std::string, int> cases[] = {
      {"MISSING", 2}, {"NODIR/LEVEL1", 3}, {"READONLY", 5}, {"DIR", 5}};
  for (const auto& [name, number] : cases) {
    SCOPED_TRACE(name);
    FakePlatform each;
    InitialiseModel(dir / name);
    EXPECT_EQ(each.ExitStatusOf(LoadLevel), number);
    EXPECT_EQ(Cells(), std::string(440, '\x0B'));
    EXPECT_EQ(StartBytes(), std::string(10, '\0'));
  }
  EXPECT_EQ(ReadBytes(dir / "READONLY.RAW"), std::string(450, '\x01'));
}

TEST_F(LevelFile, WhatCannotBeSavedOver) {
  WriteBytes(dir / "READONLY.RAW", "old");
  fs::permissions(dir / "READONLY.RAW", fs::perms(0444));
  fs::create_directory(dir / "DIR.RAW");
  const std::pair<std::string, int> cases[] = {{"READONLY", 5}, {"DIR", 5}, {"NODIR/LEVEL1", 3}};
  // Taken after the obstacles are in place, so the comparison at the end shows that failed saves
  // neither added nor removed a name.
  const auto before = dir.Entries();
  for (const auto& [name, number] : cases) {
    SCOPED_TRACE(name);
    FakePlatform each;
    InitialiseModel(dir / name);
    EXPECT_EQ(each.ExitStatusOf(SaveLevel), number);
  }
  EXPECT_EQ(dir.Entries(), before);
  EXPECT_EQ(ReadBytes(dir / "READONLY.RAW"), "old");
}

// A run without faults records the file calls of one load. The load is then repeated once for each
// recorded call, with that call made to fail with EIO, and error 162 is expected wherever it
// strikes, the open and the close included.
TEST_F(LevelFile, AFailedLoadChangesNoFile) {
  fs::copy_file(LevelFixture("varied.RAW"), Raw());
  std::vector<std::string> script;
  {
    FileFaults faults(platform.files);
    ASSERT_EQ(platform.ExitStatusOf(LoadLevel), std::nullopt);
    script = faults.calls;
  }
  ASSERT_EQ(script.size(), 14u);  // open fstat, 11 reads, close
  const std::size_t descriptors = OpenDescriptors();
  // Calls are numbered from 1 for FailCall, hence k - 1 as the index into the script.
  for (std::size_t k = 1; k <= script.size(); ++k) {
    SCOPED_TRACE(script[k - 1] + " (call " + std::to_string(k) + ")");
    FakePlatform each;
    FileFaults faults(each.files);
    faults.FailCall(k, EIO);
    EXPECT_EQ(each.ExitStatusOf(LoadLevel), 162);
    EXPECT_EQ(ReadBytes(Raw()), ReadBytes(LevelFixture("varied.RAW")));
    // An unchanged count shows that the file was closed again although the load broke off.
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

TEST_F(LevelFile, AnyNumberOfSavesAndLoads) {
  const std::size_t descriptors = OpenDescriptors();
  for (std::uint16_t round = 0; round < 300; ++round) {
    // The two remainders repeat together after 220 rounds, so 220 different cells are written. The
    // value wraps at 256: round 299 stores 43 in cell (20, 14).
    Level(1 + round % 20, 1 + round % 22) = static_cast<std::uint8_t>(round);
    const std::string cells = Cells();
    ASSERT_EQ(platform.ExitStatusOf(SaveLevel), std::nullopt);
    // Without this, a load that did nothing would pass the comparison.
    Level.cells.fill(0);
    ASSERT_EQ(platform.ExitStatusOf(LoadLevel), std::nullopt);
    ASSERT_EQ(Cells(), cells);
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"LEVEL1.RAW"});
}

}  // namespace
}  // namespace tavro

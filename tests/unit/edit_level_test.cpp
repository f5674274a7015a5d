/*
 * Runs the editor on scripted keys and checks the model, files and frames it leaves. Keys are
 * queued on the fake platform first; EditLevel then takes them and draws after each command, so a
 * frame count also counts the characters handled. An extended key arrives as two characters, the
 * second being its scan code, so it costs two frames and its scan code can act as a letter
 * command. The model is global and is set up anew by InitialiseModel.
 */
#include "editor/edit_level.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "editor/program.h"
#include "level/level.h"
#include "support/fake_platform.h"
#include "support/host_files.h"
#include "support/run_process.h"
#include "support/scoped_buffer.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::ReadBytes;
using testing::ScopedBuffer;
using testing::TempDir;

// The editor on a new level named LEVEL1 in a directory of its own.
class EditLevelTest : public ::testing::Test {
 protected:
  void SetUp() override { InitialiseModel(dir / "LEVEL1"); }

  // Types the keys, then Q, and runs the editor until it returns.
  void Run(const std::function<void()>& keys) {
    // An earlier run leaves Quit true, so it is cleared before the editor starts again on the same
    // model.
    Quit = false;
    keys();
    platform.Type("q");
    EXPECT_EQ(platform.ExitStatusOf([] { EditLevel(); }), std::nullopt);
  }

  TempDir dir;
  FakePlatform platform;
  ScopedBuffer buffer;
};

// One row of the command table: the keys are queued on a new level, and check looks at the model
// after the editor has returned.
struct Case {
  const char* what;
  std::function<void(FakePlatform&)> keys;
  std::size_t frames;  // with the frame of the closing Q
  std::function<void()> check;
};

TEST_F(EditLevelTest, Commands) {
  const Case cases[] = {
      {"m moves right with one frame", [](auto& p) { p.Type("m"); }, 2,
       [] { EXPECT_EQ(Edit_X, 2); }},
      {"right arrow moves right with two frames", [](auto& p) { p.PressExtended(0x4D); }, 3,
       [] { EXPECT_EQ(Edit_X, 2); }},
      {"left at the edge stays", [](auto& p) { p.PressExtended(0x4B); }, 3,
       [] { EXPECT_EQ(Edit_X, 1); }},
      {"up at the edge stays", [](auto& p) { p.Type("h"); }, 2, [] { EXPECT_EQ(Edit_Y, 1); }},
      {"down stops at row 22", [](auto& p) { p.Type(std::string(30, 'P')); }, 31,
       [] { EXPECT_EQ(Edit_Y, 22); }},
      {"right stops at column 20",
       [](auto& p) {
         for (int i = 0; i < 25; ++i) p.PressExtended(0x4D);
       },
       51, [] { EXPECT_EQ(Edit_X, 20); }},
      {"F1 at the far corner",
       [](auto& p) {
         // 19 moves right and 21 down reach 20,22. Positions count 12 units a square from 0:
         // (20-1)*12 = 228 and (22-1)*12 = 252. The frames are 40 for the letters, 2 for F1 and 1
         // for Q.
         p.Type(std::string(19, 'M') + std::string(21, 'P'));
         p.PressExtended(0x3B);
       },
       43,
       [] {
         EXPECT_EQ(MokX, 228);
         EXPECT_EQ(MokY, 252);
       }},
      {"F2..F5 and their characters",
       [](auto& p) {
         p.Type("M");
         p.PressExtended(0x3C);  // F2 at 2,1
         p.Type("P=");           // ghost b at 2,2
         p.Type("P>");           // ghost c at 2,3
         p.Type("P");
         p.PressExtended(0x3F);  // F5 at 2,4
       },
       11,
       [] {
         EXPECT_EQ(GaX, 12);
         EXPECT_EQ(GaY, 0);
         EXPECT_EQ(GbX, 12);
         EXPECT_EQ(GbY, 12);
         EXPECT_EQ(GcX, 12);
         EXPECT_EQ(GcY, 24);
         EXPECT_EQ(GdX, 12);
         EXPECT_EQ(GdY, 36);
         EXPECT_EQ(MokX, 0);
         EXPECT_EQ(MokY, 0);
       }},
      {"a semicolon places the Mok as F1 does", [](auto& p) { p.Type("mp;"); }, 4,
       [] {
         EXPECT_EQ(MokX, 12);
         EXPECT_EQ(MokY, 12);
       }},
      {"digits select 0..9", [](auto& p) { p.Type("7"); }, 2, [] { EXPECT_EQ(Current, 7); }},
      {"the French digit row selects 10..19, in order", [](auto& p) { p.Type("\x85"); }, 2,
       [] { EXPECT_EQ(Current, 19); }},
      {"N stops at 23", [](auto& p) { p.Type("\x8A" + std::string(30, 'n')); }, 32,
       [] { EXPECT_EQ(Current, 23); }},
      {"E stops at 0", [](auto& p) { p.Type("0e"); }, 3, [] { EXPECT_EQ(Current, 0); }},
      {"Enter stamps, 0 included", [](auto& p) { p.Type("5\rm0\r"); }, 6,
       [] {
         EXPECT_EQ(Level(1, 1), 5);
         EXPECT_EQ(Level(2, 1), 0);
         EXPECT_EQ(Level(3, 1), kDot);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one fixture, so the model and the recorded frames are reset here; otherwise
    // the frame counts would add up.
    InitialiseModel(dir / "LEVEL1");
    platform.frames.clear();
    c.keys(platform);
    // The keys are already queued, so Run only adds the closing Q.
    Run([] {});
    EXPECT_EQ(platform.frames.size(), c.frames);
    EXPECT_TRUE(Quit);
    c.check();
  }
}

TEST_F(EditLevelTest, TheSelectionCharactersPickTheirCodes) {
  const std::pair<std::uint8_t, std::uint8_t> rows[] = {
      {'0', 0},  {'9', 9},  {'&', 10},  {0x82, 11}, {'"', 12},  {'\'', 13},
      {'(', 14}, {'-', 15}, {0x8A, 16}, {'_', 17},  {0x87, 18}, {0x85, 19}};
  for (const auto& [character, code] : rows) {
    // No row selects 23, so a character that did nothing would be noticed.
    Current = 23;
    RunCommand(character);
    EXPECT_EQ(Current, code) << int{character};
  }
}

TEST_F(EditLevelTest, KeysThatAreNoCommandOnlyDraw) {
  platform.Type("\x1B\x09\x08 \x03xz1");  // the last selects 1, which Current already is
  platform.PressExtended(0x47);           // Home
  platform.PressExtended(0x40);           // F6
  platform.PressExtended(0x49);           // PgUp
  platform.PressExtended(0x52);           // Insert
  Run([] {});
  // Eight plain characters, four extended keys at two frames each, and the Q.
  EXPECT_EQ(platform.frames.size(), 8u + 8u + 1u);
  EXPECT_EQ(Edit_X, 1);
  EXPECT_EQ(Edit_Y, 1);
  EXPECT_EQ(Current, 1);
  for (std::uint8_t cell : Level.cells) EXPECT_EQ(cell, kDot);
  for (const std::uint8_t* b : kStartBytes) EXPECT_EQ(*b, 0);
  EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(EditLevelTest, ExtendedKeysWhoseScanCodeIsACommandRunIt) {
  // PgDn (51h, "Q") and Alt+F10 (71h, "q") quit.
  for (const std::uint8_t scan : {std::uint8_t{0x51}, std::uint8_t{0x71}}) {
    InitialiseModel(dir / "LEVEL1");
    platform.frames.clear();
    platform.PressExtended(scan);
    // Run is not used here, as its own Q would end the editor even if the scan code did not.
    EXPECT_EQ(platform.ExitStatusOf([] { EditLevel(); }), std::nullopt);
    EXPECT_TRUE(Quit);
    EXPECT_EQ(platform.frames.size(), 2u);
  }
  // Delete (53h, "S") and Ctrl+Left (73h, "s") save; Alt+F5 (6Ch, "l") loads.
  for (const std::uint8_t scan : {std::uint8_t{0x53}, std::uint8_t{0x73}}) {
    InitialiseModel(dir / "LEVEL1");
    // Both scan codes share one directory; without this the second pass could find the file of the
    // first.
    std::filesystem::remove(StrFile2);
    Run([&] { platform.PressExtended(scan); });
    // 440 cells and 10 start bytes.
    EXPECT_EQ(ReadBytes(StrFile2)->size(), 450u) << int{scan};
  }
  // The file still holds the new level saved in the loop, so loading must undo this change.
  Level(3, 3) = 2;
  Run([&] { platform.PressExtended(0x6C); });
  EXPECT_EQ(Level(3, 3), kDot);
}

TEST_F(EditLevelTest, SaveThenLoadGivesTheLevelBackAndKeepsCursorAndTile) {
  Run([&] {
    // Stamps tile 2 at 3,1, then goes down to 3,3 and places the Mok there before saving.
    platform.Type(
        "mm2\rpp\x3B"
        "s");
  });
  const std::string raw = *ReadBytes(StrFile2);
  EXPECT_EQ(raw.size(), 450u);
  EXPECT_TRUE(ReadBytes(StrFile1).has_value());
  // Cells are stored column by column, 22 to a column, so 3,1 is at (3-1)*22 + 0 = 44. The start
  // bytes follow the 440 cells.
  EXPECT_EQ(static_cast<std::uint8_t>(raw[2 * 22]), 2);
  EXPECT_EQ(static_cast<std::uint8_t>(raw[440]), 24);  // MokX: column 3
  EXPECT_EQ(static_cast<std::uint8_t>(raw[441]), 24);  // MokY: row 3
  // Change everything, then load: the level comes back, the cursor and tile stay.
  Run([&] { platform.Type("0\rmm;9"); });
  // Before this load 3,3 holds 0, the Mok stands at 5,3 and tile 9 is selected.
  Run([&] { platform.Type("l"); });
  EXPECT_EQ(Level(3, 1), 2);
  EXPECT_EQ(Level(3, 3), kDot);
  EXPECT_EQ(MokX, 24);
  EXPECT_EQ(MokY, 24);
  EXPECT_EQ(Edit_X, 5);
  EXPECT_EQ(Edit_Y, 3);
  EXPECT_EQ(Current, 9);
}

TEST_F(EditLevelTest, EveryFrameIsComposedAfterItsCommandAndTheTitleFollows) {
  Run([&] { platform.Type("m7"); });
  ASSERT_EQ(platform.frames.size(), 3u);
  // Frame 1: the cursor on 2,1 as tile 1 (vertical wall, colour 5).
  EXPECT_EQ(platform.frames[0][8 * 320 + 16 + 3], 5);
  // Square x,y has its top left pixel at 8x,8y on lines of 320, so 1,1 starts at 8,8 and 2,1 at
  // 16,8.
  EXPECT_EQ(platform.frames[0][8 * 320 + 8 + 3], 0);
  // Frame 2: tile 7 (T-junction joining top, right and bottom) under the cursor.
  EXPECT_EQ(platform.frames[1][(8 + 3) * 320 + 16 + 7], 5);
  const std::vector<std::string> titles = {"Tavro - " + (dir / "LEVEL1") + " - 2,1 - tile 1",
                                           "Tavro - " + (dir / "LEVEL1") + " - 2,1 - tile 7",
                                           "Tavro - " + (dir / "LEVEL1") + " - 2,1 - tile 7"};
  // The closing Q draws a frame too, so the last title comes twice.
  EXPECT_EQ(platform.titles, titles);
}

TEST_F(EditLevelTest, ASaveThatFailsEndsTheProgramWithItsNumber) {
  InitialiseModel(dir / "missing-directory/LEVEL1");
  platform.Type("s");
  EXPECT_EQ(platform.ExitStatusOf([] { EditLevel(); }), 3);
  EXPECT_TRUE(platform.frames.empty());  // the error ends the program before the frame
}

TEST_F(EditLevelTest, CtrlBreakEndsTheProgramWith255) {
  platform.PressCtrlBreak();
  // This key waits behind the break and must not run: no file may appear in the directory.
  platform.Type("s");
  EXPECT_EQ(platform.ExitStatusOf([] { EditLevel(); }), 255);
  EXPECT_TRUE(platform.frames.empty());
  EXPECT_EQ(platform.console, "^C\n");
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace tavro

/*
 * Runs the program's entry point against a fake platform and compares the exit status, the console
 * text, standard output and the ordered list of platform events. The model tests call
 * InitialiseModel and the Level accessor directly. Level, the cursor, the file names and the quit
 * flag are globals that outlast a test, so the tests set the state they rely on before they check
 * it.
 */
#include "editor/program.h"

#include <gtest/gtest.h>

#include "level/level.h"
#include "support/fake_platform.h"

namespace tavro {
namespace {

using testing::FakePlatform;

const char kUsage[] =
    "Tavro v0.5\u00DF by the Tavro developers\n"
    "Syntax is : TAVRO <file>\n"
    "Example   : TAVRO LEVEL1\n";

TEST(ProgramEntry, WrongArgumentCountPrintsUsageAndTouchesNothing) {
  // Zero, two and three arguments sit on both sides of the one accepted count, and all end with
  // status 0.
  const std::vector<std::vector<std::string>> command_lines = {
      {}, {"A", "B"}, {"LEVEL1", "LEVEL2", "LEVEL3"}};
  for (const auto& args : command_lines) {
    SCOPED_TRACE(args.size());
    FakePlatform platform;
    EXPECT_EQ(platform.ExitStatusOf([&] { ProgramEntry(args); }), 0);
    EXPECT_EQ(platform.console, kUsage);
    EXPECT_EQ(platform.stdout_bytes, "");
    EXPECT_TRUE(platform.events.empty());  // no memory, no window
  }
}

TEST(ProgramEntry, QuitRightAfterStartDrawsOneFrameAndSaysGoodbye) {
  FakePlatform platform;
  // The key is queued before the run, because ProgramEntry does not hand control back until the
  // program ends.
  platform.Type("q");
  EXPECT_EQ(platform.ExitStatusOf([] { ProgramEntry({"LEVEL1"}); }), 0);
  EXPECT_EQ(platform.frames.size(), 1u);
  // The order matters: the buffer is allocated before the window opens and released after it
  // closes.
  const std::vector<std::string> expected = {"allocate 65000", "open Tavro - LEVEL1", "close",
                                             "release 65000"};
  EXPECT_EQ(platform.events, expected);
  EXPECT_EQ(platform.live_allocations, 0u);
  EXPECT_EQ(platform.console, "Thanks for using Tavro . e-mail : tavro@example.org\n");
  EXPECT_EQ(platform.stdout_bytes, "");
}

TEST(ProgramEntry, NoMemoryForTheFrameBufferIsError203BeforeAnyWindow) {
  FakePlatform platform;
  platform.fail_allocation = true;
  EXPECT_EQ(platform.ExitStatusOf([] { ProgramEntry({"LEVEL1"}); }), 203);
  // The refused request is still recorded, and no release follows it.
  EXPECT_EQ(platform.events, std::vector<std::string>{"allocate 65000"});
  EXPECT_EQ(platform.stdout_bytes.rfind("Runtime error 203 at ", 0), 0u);
  EXPECT_EQ(platform.console, "");
}

TEST(LevelModel, FileNamesAreTheArgumentWithTheSuffixes) {
  const std::string long_name(300, 'x');
  const std::pair<std::string, std::string> cases[] = {{"LEVEL1", "LEVEL1"},
                                                       {"level1", "level1"},
                                                       {"A.TXT", "A.TXT"},
                                                       {"dir/sub/lv", "dir/sub/lv"},
                                                       {long_name, long_name}};
  for (const auto& [argument, stem] : cases) {
    InitialiseModel(argument);
    EXPECT_EQ(StrFile1, stem + ".LEV");
    EXPECT_EQ(StrFile2, stem + ".RAW");
  }
  // StrFile2 still holds the last case of the loop: 300 characters plus the 4 of ".RAW".
  EXPECT_EQ(StrFile2.size(), 304u);  // used whole, never cut
}

TEST(LevelModel, StartsAsANewLevel) {
  testing::FakePlatform platform;
  // Values unlike the starting ones, so that a field the initialisation misses shows up.
  for (std::uint8_t* b : kStartBytes) *b = 99;
  Level.cells.fill(7);
  Edit_X = 5;
  Edit_Y = 6;
  Current = 9;
  Quit = true;
  InitialiseModel("X");
  for (std::uint8_t cell : Level.cells) EXPECT_EQ(cell, kDot);
  for (const std::uint8_t* b : kStartBytes) EXPECT_EQ(*b, 0);
  EXPECT_EQ(Edit_X, 1);
  EXPECT_EQ(Edit_Y, 1);
  EXPECT_EQ(Current, 1);
  EXPECT_FALSE(Quit);
}

TEST(LevelModel, CellsAreStoredColumnByColumnAndIndicesAreChecked) {
  testing::FakePlatform platform;
  Level.cells.fill(0);
  Level(1, 2) = 1;
  Level(2, 1) = 2;
  Level(20, 22) = 3;
  // The index is (x - 1) * 22 + (y - 1): 1,2 gives 1, 2,1 gives 22 and 20,22 gives 19 * 22 + 21 =
  // 439.
  EXPECT_EQ(Level.cells[1], 1);
  EXPECT_EQ(Level.cells[22], 2);
  EXPECT_EQ(Level.cells[439], 3);
  EXPECT_EQ(platform.ExitStatusOf([] { Level(0, 1); }), 201);
  EXPECT_EQ(platform.ExitStatusOf([] { Level(21, 1); }), 201);
  EXPECT_EQ(platform.ExitStatusOf([] { Level(1, 23); }), 201);
}

}  // namespace
}  // namespace tavro

#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace tavro {
namespace {

using testing::FakePlatform;

TEST(Keyboard, AnExtendedKeyIsZeroThenItsScanCode) {
  FakePlatform platform;
  platform.PressExtended(0x4D);  // Right
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x00);
  EXPECT_TRUE(KeyPressed());  // nothing more was typed: the scan code is what waits
  EXPECT_EQ(ReadKey(), 0x4D);
  EXPECT_FALSE(KeyPressed());
}

TEST(Keyboard, KeysAreReadInTheOrderTyped) {
  FakePlatform platform;
  platform.Type("m");
  platform.PressExtended(0x3B);  // F1
  platform.Type("\x82\r");
  std::vector<int> read;
  while (KeyPressed()) read.push_back(ReadKey());
  EXPECT_EQ(read, (std::vector<int>{'m', 0x00, 0x3B, 0x82, 0x0D}));
}

TEST(Keyboard, KeyPressedTakesNothing) {
  FakePlatform platform;
  platform.Type("q");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(platform.keystrokes.size(), 1u);
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_FALSE(KeyPressed());
}

TEST(Keyboard, AKeystrokeWithNeitherCharacterNorScanCodeReadsAsCtrlC) {
  FakePlatform platform;
  platform.keystrokes.push_back({0, 0});
  EXPECT_EQ(ReadKey(), 0x03);
  EXPECT_FALSE(KeyPressed());  // no scan code was left behind
}

TEST(Keyboard, CtrlCIsAnOrdinaryByte) {
  FakePlatform platform;
  platform.Type("\x03");
  EXPECT_EQ(platform.ExitStatusOf([] { EXPECT_EQ(ReadKey(), 0x03); }), std::nullopt);
  EXPECT_EQ(platform.console, "");
}

TEST(Keyboard, CtrlBreakEndsTheProgramWithStatus255) {
  FakePlatform platform;
  platform.PressCtrlBreak();
  EXPECT_TRUE(KeyPressed());  // the BIOS's empty keystroke makes the break seen at once
  EXPECT_EQ(platform.ExitStatusOf([] { ReadKey(); }), 255);
  EXPECT_EQ(platform.console, "^C\n");
  EXPECT_EQ(platform.stdout_bytes, "");  // no error line
  EXPECT_TRUE(platform.events.empty());  // nothing closed, released or saved
}

TEST(Keyboard, CtrlBreakActsOnceReadKeyHasTakenItsKeystroke) {
  {
    FakePlatform platform;
    platform.Type("s");
    platform.PressCtrlBreak();
    EXPECT_EQ(platform.ExitStatusOf([] { ReadKey(); }), 255);
    EXPECT_EQ(platform.keystrokes.size(), 1u);  // "s" was taken, then the program ended
    EXPECT_EQ(platform.console, "^C\n");
  }
  {
    // Between the two halves of an extended key.
    FakePlatform platform;
    platform.PressExtended(0x4D);
    EXPECT_EQ(ReadKey(), 0x00);
    platform.break_requested = true;
    EXPECT_EQ(platform.ExitStatusOf([] { ReadKey(); }), 255);
    EXPECT_EQ(platform.console, "^C\n");
  }
}

TEST(Keyboard, UpCaseChangesOnlyTheLetters) {
  const std::pair<int, int> cases[] = {
      {0x61, 0x41}, {0x7A, 0x5A}, {0x6C, 0x4C}, {0x6D, 0x4D},  // a z, Alt+F5's 6Ch, m
      {0x60, 0x60}, {0x7B, 0x7B}, {0x40, 0x40}, {0x5B, 0x5B},  // around both alphabets
      {0x41, 0x41}, {0x00, 0x00}, {0x82, 0x82}, {0xE1, 0xE1}, {0xFF, 0xFF}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(UpCase(static_cast<std::uint8_t>(in)), out) << std::hex << in;
}

TEST(Keyboard, ANewPlatformStartsWithNoPendingScanCode) {
  {
    FakePlatform platform;
    platform.PressExtended(0x48);
    EXPECT_EQ(ReadKey(), 0x00);
  }
  FakePlatform platform;
  EXPECT_FALSE(KeyPressed());
}

}  // namespace
}  // namespace tavro

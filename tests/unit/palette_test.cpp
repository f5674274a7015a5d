/*
 * Checks the 256-colour palette in two stages: the six-bit table against a reference text file,
 * then its widening to eight bits and packing into opaque ARGB pixels. The expected pixels are
 * worked out without ExpandDac, so a slip there cannot hide itself.
 */
#include "pixels/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace tavro {
namespace {

TEST(Palette, IsTheTableTheVgaBiosLoadsForMode13h) {
  std::ifstream file(std::string(TAVRO_TEST_DATA_DIR) + "/vga_mode13_palette.txt");
  ASSERT_TRUE(file) << "reference table missing";
  int entries = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int index, r, g, b;
    ASSERT_TRUE(fields >> index >> r >> g >> b) << line;
    // Stops at a gap, repeat or swap in the file before the index is used on the table.
    ASSERT_EQ(index, entries) << "entries in order";
    const DacColour& c = kMode13Palette[index];
    EXPECT_EQ(c.r, r) << index;
    EXPECT_EQ(c.g, g) << index;
    EXPECT_EQ(c.b, b) << index;
    ++entries;
  }
  // Without this count an empty or shortened file would pass.
  EXPECT_EQ(entries, 256);
}

TEST(Palette, SixBitLevelsBecomeTheNearestEightBitValue) {
  for (int v = 0; v <= 63; ++v)
    EXPECT_EQ(ExpandDac(static_cast<std::uint8_t>(v)), std::lround(v * 255.0 / 63.0)) << v;
  // Where the usual shortcut (v << 2 | v >> 4) differs by one.
  EXPECT_EQ(ExpandDac(11), 45);
  // Exactly 202.38, where the shortcut gives 200 | 3 = 203; for 11 it is 44.52 against 44.
  EXPECT_EQ(ExpandDac(50), 202);
}

// Written out as literals, so these hold even if the table and its reference file change together.
TEST(Palette, TheSixteenTextColoursOnScreen) {
  const std::uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Argb8888Palette()[i], 0xFF000000u | rgb[i]) << i;
}

TEST(Palette, EveryIndexAsAnOpaquePixel) {
  for (int i = 0; i < 256; ++i) {
    const DacColour& c = kMode13Palette[i];
    // Widened to 32 bits before the shifts; a level of 42 gives 170, or 0xAA.
    const auto level = [](std::uint8_t six_bits) {
      return static_cast<std::uint32_t>(std::lround(six_bits * 255.0 / 63));
    };
    const std::uint32_t expected = 0xFF000000u | level(c.r) << 16 | level(c.g) << 8 | level(c.b);
    EXPECT_EQ(Argb8888Palette()[i], expected) << i;
  }
}

}  // namespace
}  // namespace tavro

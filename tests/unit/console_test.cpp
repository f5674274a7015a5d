/*
 * Checks the code page 437 conversions in both directions, then the path from console output to
 * UTF-8. The high half is compared with a table read from a data file, the low half with ASCII
 * itself. The last test writes through a fake platform and looks at what reached its console.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "support/fake_platform.h"

namespace tavro {
namespace {

// The reference table of code page 437, as published, kept in the tests' data.
std::map<int, char32_t> ReferenceCp437() {
  std::ifstream in(TAVRO_TEST_DATA_DIR "/cp437.tsv");
  std::map<int, char32_t> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string byte, code;
    fields >> byte >> code;
    // The first column is the byte in hex; the second loses a two-character prefix before it is
    // read as hex.
    table[std::stoi(byte, nullptr, 16)] =
        static_cast<char32_t>(std::stoul(code.substr(2), nullptr, 16));
  }
  return table;
}

TEST(Cp437, HighHalfMatchesTheReference) {
  const auto reference = ReferenceCp437();
  for (int b = 0x80; b <= 0xFF; ++b) {
    // Ends the test if a byte is absent, since at() below would throw. A data file that did not
    // open stops it at 80h.
    ASSERT_TRUE(reference.count(b)) << b;
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(b)), reference.at(b)) << std::hex << b;
    EXPECT_EQ(UnicodeToCp437(reference.at(b)), b) << std::hex << b;
  }
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not in the code page
}

TEST(Cp437, TheLowHalfIsAsciiDelIncluded) {
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(b)), static_cast<char32_t>(b)) << b;
    EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(b)), b) << b;
  }
  EXPECT_EQ(Cp437ToUtf8("a\x7Fz"), "a\x7Fz");
}

TEST(Cp437, ConsoleTextBecomesUtf8WithLinuxLineEnds) {
  testing::FakePlatform platform;
  WriteConsole("v0.5\xE1 \x82\x8A\x87\x85");
  EndConsoleLine();
  EXPECT_EQ(platform.console, "v0.5\u00DF \u00E9\u00E8\u00E7\u00E0\n");
}

}  // namespace
}  // namespace tavro

/*
 * Checks the line printed when the program ends on a runtime error, and the source file numbers
 * used in it. The first test raises errors and compares exit status and output; the others ask for
 * the numbers and the line directly. The last walks the source tree, so a new .cpp file there
 * needs a number of its own.
 */
#include "platform/fatal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/fake_platform.h"

namespace tavro {
namespace {

using testing::FakePlatform;

TEST(FatalError, LineFormatAndExitStatus) {
  const std::pair<std::uint16_t, const char*> cases[] = {{2, "002"},   {5, "005"},   {100, "100"},
                                                         {150, "150"}, {203, "203"}, {215, "215"}};
  for (const auto& [code, digits] : cases) {
    FakePlatform platform;
    int line = 0;
    const auto status = platform.ExitStatusOf([&] {
      // The expected number is that of the RunError call, so the two lines must stay next to each
      // other.
      line = __LINE__ + 1;
      RunError(code);
    });
    EXPECT_EQ(status, code);
    char expected_tail[16];
    std::snprintf(expected_tail, sizeof expected_tail, ":%04X.\n", line);
    // Nothing before the line, not even a line break; this file is not the program's.
    EXPECT_EQ(platform.stdout_bytes,
              std::string("Runtime error ") + digits + " at 0000" + expected_tail);
    EXPECT_EQ(platform.console, "");
  }
}

TEST(FatalError, NamesTheSourceFileThatDetectedIt) {
  EXPECT_EQ(SourceFileNumber("/build/src/main.cpp"), 1);
  EXPECT_EQ(SourceFileNumber("src/platform/fatal.cpp"), SourceFileNumber("platform/fatal.cpp"));
  // Two unknown files would also compare equal, both being 0, so the number itself is checked.
  EXPECT_NE(SourceFileNumber("platform/fatal.cpp"), 0);
  EXPECT_EQ(SourceFileNumber("tests/unit/fatal_test.cpp"), 0);
  // Ending in a listed name is not enough; the match must begin at a path component.
  EXPECT_EQ(SourceFileNumber("src/xmain.cpp"), 0);
  const std::regex form(R"(Runtime error 201 at [0-9A-F]{4}:[0-9A-F]{4}\.\n)");
  EXPECT_TRUE(std::regex_match(FatalErrorLine(201, std::source_location::current()), form));
}

TEST(FatalError, EverySourceFileHasANumber) {
  const std::filesystem::path src = std::filesystem::path(TAVRO_SOURCE_DIR) / "src";
  std::set<std::uint16_t> numbers;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string relative = std::filesystem::relative(entry.path(), src).string();
    const std::uint16_t n = SourceFileNumber(relative);
    EXPECT_NE(n, 0) << relative << " is missing from the list of source files";
    // The insert reports false when an earlier file already took this number.
    EXPECT_TRUE(numbers.insert(n).second) << relative << " shares its number";
  }
}

}  // namespace
}  // namespace tavro

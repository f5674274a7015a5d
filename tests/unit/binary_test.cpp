// The real program, run as a child process.

#include <gtest/gtest.h>

#include <regex>

#include "support/run_process.h"

namespace tavro {
namespace {

using testing::ProcessOptions;
using testing::RunProcess;
using testing::TempDir;

TEST(Binary, UsageLinesExactlyAndNothingTouched) {
  TempDir dir;
  ProcessOptions options;
  options.cwd = dir.path();
  options.env["DISPLAY"] = std::nullopt;  // no window may be asked for
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"A", "B"}, {"A", "B", "C"}}) {
    std::vector<std::string> argv = {TAVRO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto result = RunProcess(argv, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "Tavro v0.5\u00DF by the Tavro developers\n"
              "Syntax is : TAVRO <file>\n"
              "Example   : TAVRO LEVEL1\n");
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(Binary, NoDisplayIsAFatalErrorWithAReason) {
  TempDir dir;
  TempDir state;  // the recovery copies' folder, away from the user's
  ProcessOptions options;
  options.cwd = dir.path();
  options.env["XDG_STATE_HOME"] = state.path();
  options.env["SDL_VIDEODRIVER"] = "no-such-driver";
  const auto result = RunProcess({TAVRO_BINARY, "LEVEL1"}, options);
  EXPECT_EQ(result.status, 240);
  EXPECT_TRUE(std::regex_match(result.out, std::regex(R"(Runtime error 240 at [0-9A-F]{4}:[0-9A-F]{4}\.\n)")))
      << result.out;
  EXPECT_NE(result.err.find("tavro: cannot start the display: "), std::string::npos) << result.err;
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace tavro

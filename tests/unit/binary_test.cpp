// The real program, run as a child process.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_process.h"

namespace tavro {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;
using testing::Stdout;
using testing::TempDir;

const char kUsage[] =
    "Tavro v0.5\u00DF by the Tavro developers\n"
    "Syntax is : TAVRO <file>\n"
    "Example   : TAVRO LEVEL1\n";

const std::regex kError240(R"(Runtime error 240 at [0-9A-F]{4}:[0-9A-F]{4}\.\n)");

// An environment with neither an X server nor a Wayland compositor. The runtime directory is
// there and empty, as in a desktop session whose compositor is not running.
ProcessOptions WithoutDisplay(const TempDir& dir, const TempDir& runtime) {
  ProcessOptions options;
  options.cwd = dir.path();
  options.env["DISPLAY"] = std::nullopt;
  options.env["WAYLAND_DISPLAY"] = std::nullopt;
  options.env["SDL_VIDEODRIVER"] = std::nullopt;
  options.env["XDG_RUNTIME_DIR"] = runtime.path();
  return options;
}

// Each run below ends by itself at once, long before this; one still running is waiting for
// keys in a window, and is stopped so that the test fails on what it waited for, soon.
constexpr double kEndsWithinSeconds = 5;

ProcessResult RunToItsEnd(const std::vector<std::string>& argv, ProcessOptions options) {
  options.timeout_seconds = kEndsWithinSeconds;
  return RunProcess(argv, options);
}

// For ASSERT_TRUE: the run ended by itself; otherwise the failure says what it was expected to
// end with.
::testing::AssertionResult Ended(const ProcessResult& result, std::string_view expected) {
  if (!result.timed_out) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "tavro was still running after " << kEndsWithinSeconds
         << " s and was stopped; it should have ended at once with " << expected
         << "; what it wrote: " << ::testing::PrintToString(result.out + result.err);
}

// A display number that no X server on this machine answers to.
std::string DeadDisplay() {
  std::ifstream unix_sockets("/proc/net/unix");
  const std::string sockets((std::istreambuf_iterator<char>(unix_sockets)),
                            std::istreambuf_iterator<char>());
  for (int n = 4000;; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (std::filesystem::exists(socket) ||
        std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
        sockets.find(socket + "\n") != std::string::npos)
      continue;
    return ":" + std::to_string(n);
  }
}

TEST(Binary, UsageLinesExactlyAndNothingTouched) {
  TempDir dir;
  ProcessOptions options;
  options.cwd = dir.path();
  options.env["DISPLAY"] = std::nullopt;  // no window may be asked for
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"A", "B"}, {"A", "B", "C"}}) {
    std::vector<std::string> argv = {TAVRO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto result = RunToItsEnd(argv, options);
    ASSERT_TRUE(Ended(result, "status 0 and the usage lines"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kUsage);
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(Binary, NoDisplayIsAFatalErrorWithAReason) {
  TempDir dir;
  ProcessOptions options;
  options.cwd = dir.path();
  options.env["SDL_VIDEODRIVER"] = "no-such-driver";
  const auto result = RunToItsEnd({TAVRO_BINARY, "LEVEL1"}, options);
  ASSERT_TRUE(Ended(result, "error 240: the driver named cannot start"));
  EXPECT_EQ(result.status, 240);
  EXPECT_TRUE(std::regex_match(result.out, kError240)) << result.out;
  EXPECT_NE(result.err.find("tavro: cannot start the display: "), std::string::npos) << result.err;
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(Binary, NeitherXNorWaylandIsError240WithOneLineNamingBoth) {
  TempDir runtime;
  const std::string dead = DeadDisplay();
  struct Case {
    const char* what;
    std::optional<std::string> display;
    std::string described;
  };
  const Case cases[] = {
      {"no DISPLAY", std::nullopt, "DISPLAY is not set"},
      {"DISPLAY where nothing listens", dead, "DISPLAY=" + dead},
      // Whoever set the variable cannot repaint the terminal through it.
      {"DISPLAY holding a terminal's escape", dead + "\x1b]0;title\x07",
       "DISPLAY=" + dead + "\\x1b]0;title\\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ProcessOptions options = WithoutDisplay(dir, runtime);
    options.env["DISPLAY"] = c.display;
    const auto result = RunToItsEnd({TAVRO_BINARY, "LEVEL1"}, options);
    ASSERT_TRUE(Ended(result, "error 240 and no window, visible or not"));
    EXPECT_EQ(result.status, 240);
    EXPECT_TRUE(std::regex_match(result.out, kError240)) << result.out;
    EXPECT_EQ(result.err, "tavro: no display: neither an X server (" + c.described +
                              ") nor a Wayland compositor (WAYLAND_DISPLAY is not set) could be "
                              "reached\n");
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST(Binary, TheOffscreenDriverOnlyWhenNamed) {
  // Named, it opens the window and waits for keys until the test ends it.
  TempDir runtime;
  TempDir dir;
  ProcessOptions options = WithoutDisplay(dir, runtime);
  options.env["SDL_VIDEODRIVER"] = "offscreen";
  options.timeout_seconds = 1.5;
  const auto result = RunProcess({TAVRO_BINARY, "LEVEL1"}, options);
  EXPECT_EQ(result.signal, SIGKILL) << "status " << result.status << ": " << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST(Binary, AHintWhenTheNameIsALevelFileThatExists) {
  const std::string no_display =
      "tavro: no display: neither an X server (DISPLAY is not set) nor a Wayland compositor "
      "(WAYLAND_DISPLAY is not set) could be reached\n";
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> args;
    std::string hint;
  };
  const Case cases[] = {
      {{"LEVEL1.RAW"},
       {"LEVEL1.RAW"},
       "tavro: this edits LEVEL1.RAW.RAW and LEVEL1.RAW.LEV; to edit LEVEL1.RAW and "
       "LEVEL1.LEV, type: tavro LEVEL1\n"},
      {{"level1.lev"},
       {"level1.lev"},
       "tavro: this edits level1.lev.RAW and level1.lev.LEV; to edit level1.RAW and "
       "level1.LEV, type: tavro level1\n"},
      {{}, {"LEVEL1.RAW"}, ""},              // no such file: a name like any other
      {{"LEVEL1.RAW"}, {"LEVEL1"}, ""},      // the base name, as meant
      {{"LEVEL1.RAW"}, {"level1.raw"}, ""},  // not exactly that name
  };
  TempDir runtime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    const std::string level(450, '\x11');
    for (const std::string& name : c.files) std::ofstream(dir / name, std::ios::binary) << level;
    std::vector<std::string> argv = {TAVRO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = RunToItsEnd(argv, WithoutDisplay(dir, runtime));
    ASSERT_TRUE(Ended(result, "error 240 after the hint, as there is no display"));
    EXPECT_EQ(result.status, 240);
    EXPECT_TRUE(std::regex_match(result.out, kError240)) << result.out;
    EXPECT_EQ(result.err, c.hint + no_display);
    EXPECT_EQ(dir.Entries(), c.files);
    for (const std::string& name : c.files) {
      std::ifstream in(dir / name, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), level);
    }
  }
  // The usage lines alone when the count is wrong.
  TempDir dir;
  std::ofstream(dir / "LEVEL1.RAW") << "x";
  const auto usage = RunToItsEnd({TAVRO_BINARY, "LEVEL1.RAW", "B"}, WithoutDisplay(dir, runtime));
  ASSERT_TRUE(Ended(usage, "status 0 and the usage lines"));
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.out, kUsage);
  EXPECT_EQ(usage.err, "");
}

// Where standard output goes has no say in how the program ends, and nothing takes its place.
TEST(Binary, LostStandardOutputChangesNoExitStatus) {
  TempDir runtime;
  for (const Stdout to : {Stdout::kClosed, Stdout::kDevFull, Stdout::kDeadPipe}) {
    SCOPED_TRACE(static_cast<int>(to));
    TempDir dir;
    ProcessOptions options = WithoutDisplay(dir, runtime);
    options.stdout_to = to;
    const auto usage = RunToItsEnd({TAVRO_BINARY}, options);
    ASSERT_TRUE(Ended(usage, "status 0 and the usage lines"));
    EXPECT_EQ(usage.signal, 0);
    EXPECT_EQ(usage.status, 0);
    const auto fatal = RunToItsEnd({TAVRO_BINARY, "LEVEL1"}, options);
    ASSERT_TRUE(Ended(fatal, "error 240, as there is no display"));
    EXPECT_EQ(fatal.signal, 0);
    EXPECT_EQ(fatal.status, 240);
    EXPECT_NE(fatal.err.find("tavro: no display: "), std::string::npos) << fatal.err;
    EXPECT_TRUE(dir.Entries().empty());
  }
}

}  // namespace
}  // namespace tavro

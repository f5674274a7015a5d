// The progress line of long work on many files: when it shows, how it goes, and that it
// never stays among the output.

#include "tool/common/progress.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/host_files.h"
#include "support/run_process.h"
#include "support/tool_levels.h"

namespace tavro::level_tool {
namespace {

using namespace std::chrono_literals;
using testing::LevelFixture;
using testing::ProcessOptions;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  Progress::Clock Reader() {
    return [this] { return now; };
  }
};

TEST(Progress, ShowsOnlyAfterASecondAtMostTenTimesASecondAndWipesItself) {
  FakeClock clock;
  std::ostringstream err;
  {
    Progress progress(&err, "check", 300, clock.Reader());
    clock.now += 999ms;
    progress.Done(1);
    EXPECT_EQ(err.str(), "");  // work that ends within a second shows nothing
    clock.now += 1ms;
    progress.Done(2);
    EXPECT_EQ(err.str(), "\rcheck: 2/300 files");
    clock.now += 99ms;
    progress.Done(3);
    EXPECT_EQ(err.str(), "\rcheck: 2/300 files");
    clock.now += 1ms;
    progress.Done(100);
    EXPECT_EQ(err.str(), "\rcheck: 2/300 files\rcheck: 100/300 files");
    err.str("");
    progress.Wipe();
    EXPECT_EQ(err.str(), "\r" + std::string(20, ' ') + "\r");
    err.str("");
    progress.Wipe();  // nothing left to wipe
    EXPECT_EQ(err.str(), "");
    clock.now += 100ms;
    progress.Done(300);
    EXPECT_EQ(err.str(), "\rcheck: 300/300 files");
    err.str("");
  }
  // At the end the line goes.
  EXPECT_EQ(err.str(), "\r" + std::string(20, ' ') + "\r");
}

TEST(Progress, NothingWithoutATerminal) {
  FakeClock clock;
  Progress progress(nullptr, "check", 2, clock.Reader());
  clock.now += 5s;
  progress.Done(1);  // nothing to write to, and nothing fails
  progress.Wipe();
}

// The real program with a terminal (script(1)) as standard output and standard error, or a
// pipe as standard error, over work that takes more than a second: standard input is one
// of the files, and its writer waits before it writes.
TEST(Progress, TheToolShowsItOnATerminalAndNeverInAPipe) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", LevelFixture("check/clean.level"));
  WriteBytes(dir / "B.RAW", LevelFixture("check/clean.level"));
  ProcessOptions options;
  options.cwd = dir.path();
  options.env["T"] = TAVRO_LEVEL_BINARY;
  struct Case {
    std::string command;
    std::string line;      // the progress line once the slow file is done
    std::string after_it;  // what is printed next: the third file's line, or sheet's places
  };
  const Case cases[] = {
      {"check A.RAW - B.RAW", "check: 2/3 files", "B.RAW: "},
      // sheet takes the levels in natural order, standard input first, and tells where
      // each lies once its picture is written.
      {"sheet A.RAW - B.RAW -o sheet.png", "sheet: 1/3 files", "1,1: standard input"},
      {"gallery A.RAW - B.RAW -o site", "gallery: 1/3 files", "site/index.html"},
  };
  for (const Case& c : cases) {
    const auto terminal = RunProcess(
        {"/bin/sh", "-c",
         "script -qec '(sleep 1.5; cat A.RAW) | $T " + c.command + "; echo status=$?' /dev/null"},
        options);
    SCOPED_TRACE(c.command + "\n" + terminal.out);
    const std::size_t shown = terminal.out.find("\r" + c.line);
    ASSERT_NE(shown, std::string::npos);
    // Wiped before the next file's line, which starts at the line's beginning.
    EXPECT_NE(terminal.out.find("\r" + std::string(c.line.size(), ' ') + "\r" + c.after_it, shown),
              std::string::npos);
    EXPECT_NE(terminal.out.find("status=0"), std::string::npos);
  }

  const std::string slow = "(sleep 1.5; cat A.RAW) | $T check A.RAW - B.RAW";
  const auto piped = RunProcess({"/bin/sh", "-c", slow + " 2>&1 | cat"}, options);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, "A.RAW: 252 pellets\nstandard input: 252 pellets\nB.RAW: 252 pellets\n");
}

}  // namespace
}  // namespace tavro::level_tool

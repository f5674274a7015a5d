// Every example of tavro-level in the README, run as it stands, in order, as a user types them
// into one shell at the top of a clone: each prints what the README shows, and makes the
// files it says.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::GitWithTool;
using testing::ProcessOptions;
using testing::RunProcess;
using testing::TempDir;

struct Example {
  int line;  // in the README
  std::string command;
  std::string output;
};

// The "$ " lines of the indented blocks of the section on tavro-level, each with the lines
// below it as its output. The section on levels in git is run by the git tests.
std::vector<Example> Examples() {
  std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/README.md");
  std::vector<Example> examples;
  std::string line;
  bool in_section = false;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.starts_with("## ")) in_section = line == "## tavro-level";
    if (!in_section) continue;
    if (line.starts_with("    $ ")) {
      examples.push_back({number, line.substr(6), ""});
    } else if (line.starts_with("    ") && !examples.empty() && examples.back().line != 0) {
      examples.back().output += line.substr(4) + "\n";
    } else if (!examples.empty()) {
      examples.back().line = -examples.back().line;  // its output has ended
    }
  }
  for (Example& e : examples) e.line = std::abs(e.line);
  return examples;
}

// The files after "# writes" in a command.
std::vector<std::string> Writes(const std::string& command) {
  const auto at = command.find("# writes ");
  if (at == std::string::npos) return {};
  std::istringstream words(command.substr(at + 9));
  std::vector<std::string> files;
  for (std::string w; words >> w;) files.push_back(w);
  return files;
}

TEST(Readme, EveryExampleOfTavroLevelPrintsWhatItShows) {
  const std::vector<Example> examples = Examples();
  ASSERT_GE(examples.size(), 10u);
  // A clone after ./run.sh, as far as the examples can tell: the levels of examples/, and
  // tavro-level where the build puts it.
  TempDir dir;
  std::filesystem::copy(std::string(TAVRO_SOURCE_DIR) + "/examples", dir / "examples");
  std::filesystem::create_directories(dir / "build/src/tool");
  std::filesystem::create_symlink(TAVRO_LEVEL_BINARY, dir / "build/src/tool/tavro-level");
  ProcessOptions options = GitWithTool(dir.path());
  // Only the README's own `export PATH=...` finds the tool.
  options.env["PATH"] = "/usr/bin:/bin";
  options.env["LC_ALL"] = "C.UTF-8";
  for (const char* who : {"GIT_AUTHOR", "GIT_COMMITTER"}) {
    options.env[std::string(who) + "_NAME"] = "Designer";
    options.env[std::string(who) + "_EMAIL"] = "designer@example.org";
  }
  auto shell = [&](const std::string& command) {
    return RunProcess({"/bin/sh", "-c", "exec 2>&1; " + command}, options);
  };

  for (const Example& e : examples) {
    SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": " + e.command);
    // What a shell keeps from one command to the next: its directory and its PATH.
    if (e.command.starts_with("cd ")) {
      const std::filesystem::path to = std::filesystem::path(options.cwd) / e.command.substr(3);
      ASSERT_TRUE(std::filesystem::is_directory(to));
      options.cwd = to.lexically_normal().string();
      EXPECT_EQ(e.output, "");
      continue;
    }
    if (e.command.starts_with("export PATH=")) {
      const auto result =
          RunProcess({"/bin/sh", "-c", e.command + R"( && printf %s "$PATH")"}, options);
      ASSERT_EQ(result.status, 0);
      options.env["PATH"] = result.out;
      EXPECT_EQ(e.output, "");
      continue;
    }
    const auto result = shell(e.command);
    EXPECT_EQ(result.out, e.output);
    for (const std::string& file : Writes(e.command))
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(options.cwd) / file))
          << file;
  }
}

}  // namespace
}  // namespace tavro

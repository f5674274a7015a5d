// Every example of tavro-level in the README, run as it stands, in order, in a directory of
// the levels it names: each prints what the README shows, and makes the files it says.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/host_files.h"
#include "support/level_text.h"
#include "support/level_tool_process.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::GitWithTool;
using testing::ProcessOptions;
using testing::ReadLevelText;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

const std::string kData = TAVRO_TEST_DATA_DIR;

struct Example {
  int line;  // in the README
  std::string command;
  std::string output;
};

// The "$ " lines of the indented blocks of the tavro-level section, each with the lines
// below it as its output.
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
  TempDir dir;
  ProcessOptions options = GitWithTool(dir.path());
  options.env["LC_ALL"] = "C.UTF-8";
  auto shell = [&](const std::string& command) {
    return RunProcess({"/bin/sh", "-c", "exec 2>&1; " + command}, options);
  };
  // The levels as the README's history has them: LEVEL1's cell 7,4 went wrong after the
  // last commit.
  std::filesystem::create_directory(dir / "levels");
  WriteBytes(dir / "levels/LEVEL1.RAW", ReadLevelText(kData + "/readme/LEVEL1-before.level").raw);
  WriteBytes(dir / "levels/LEVEL2.RAW", ReadLevelText(kData + "/check/clean.level").raw);
  WriteBytes(dir / "levels/LEVEL3.RAW", ReadLevelText(kData + "/check/pellets_255.level").raw);
  const auto init = shell(
      "git init -q && git config user.email designer@example.org && "
      "git config user.name Designer && git add levels && git commit -qm levels");
  ASSERT_EQ(init.status, 0) << init.out;
  WriteBytes(dir / "levels/LEVEL1.RAW", ReadLevelText(kData + "/readme/LEVEL1.level").raw);

  for (const Example& e : examples) {
    SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": " + e.command);
    const auto result = shell(e.command);
    EXPECT_EQ(result.out, e.output);
    for (const std::string& file : Writes(e.command))
      EXPECT_TRUE(std::filesystem::is_regular_file(dir / file)) << file;
  }
}

}  // namespace
}  // namespace tavro

// Levels in git with the real git: the README's section "Levels in git" run as written, and
// its recipe set up in new repositories for what a team meets: merge, rebase and cherry-pick
// of levels changed on two branches, settling a conflict, the .LEV kept in step, the
// pre-commit check of the staged bytes, and a clone that has only the committed attributes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/host_files.h"
#include "support/level_text.h"
#include "support/level_tool_process.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::GitWithTool;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::ReadLevelText;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

const std::string kData = TAVRO_TEST_DATA_DIR;
constexpr std::string_view kSection = "## Levels in git";

struct Example {
  int line;  // in the README
  std::string command;
  std::string output;
  int block;  // which indented block of the section, from 0
};

// The "$ " lines of the section's indented blocks, each with the lines below it as its
// output; a command ending in "<<'EOF'" takes the lines up to "EOF" as its own.
std::vector<Example> SectionExamples() {
  std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/README.md");
  std::vector<Example> examples;
  bool in_section = false, in_block = false, in_here = false;
  int number = 0, block = -1;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.starts_with("## ")) in_section = line == kSection;
    if (!in_section) continue;
    const bool indented = line.starts_with("    ");
    if (indented && !in_block) ++block;
    in_block = indented;
    if (!indented) continue;
    const std::string text = line.substr(4);
    if (in_here) {
      examples.back().command += "\n" + text;
      in_here = text != "EOF";
    } else if (text.starts_with("$ ")) {
      examples.push_back({number, text.substr(2), "", block});
      in_here = text.ends_with("<<'EOF'");
    } else if (!examples.empty()) {
      examples.back().output += text + "\n";
    }
  }
  return examples;
}

// The recipe: the commands of the section's first block.
std::vector<std::string> Recipe() {
  std::vector<std::string> recipe;
  for (const Example& e : SectionExamples())
    if (e.block == 0) recipe.push_back(e.command);
  return recipe;
}

// Level bytes: cells column by column, then two start bytes for each marker.
std::size_t CellAt(int x, int y) { return static_cast<std::size_t>((x - 1) * 22 + (y - 1)); }
std::size_t MarkerAt(std::size_t marker) { return 440 + 2 * marker; }

struct Change {
  std::size_t at;
  std::string bytes;
};

std::string Changed(std::string level, const std::vector<Change>& changes) {
  for (const Change& c : changes) level.replace(c.at, c.bytes.size(), c.bytes);
  return level;
}

std::string Level(const std::string& fixture) { return ReadLevelText(kData + "/" + fixture).raw; }

// A repository in a directory of its own, seen by git with no settings of the user's.
class Repo {
 public:
  explicit Repo(const std::string& dir) : options_(GitWithTool(dir)), dir_(dir) {
    options_.env["LC_ALL"] = "C.UTF-8";
    options_.env["GIT_EDITOR"] = "true";
  }

  // The command through sh, its standard error after its standard output.
  ProcessResult Sh(const std::string& command) const {
    return RunProcess({"/bin/sh", "-c", "exec 2>&1; " + command}, options_);
  }
  // The command, which must succeed.
  std::string Must(const std::string& command) const {
    const ProcessResult r = Sh(command);
    EXPECT_EQ(r.status, 0) << command << "\n" << r.out;
    return r.out;
  }

  void Init() {
    Must(
        "git init -q -b main && git config user.email designer@example.org && "
        "git config user.name Designer");
  }
  void SetUp() {
    for (const std::string& line : Recipe()) EXPECT_EQ(Must(line), "") << line;
  }
  // The level and its export in the work tree, committed without the hook: what a
  // scenario starts from, not what it tests.
  void CommitLevel(const std::string& bytes, const std::string& message,
                   const std::string& name = "L") {
    std::filesystem::create_directories(dir_ + "/levels");
    WriteBytes(dir_ + "/levels/" + name + ".RAW", bytes);
    Must("tavro-level export levels/" + name +
         ".RAW && git add -A && git commit -q --no-verify -m " + message);
  }
  std::string File(const std::string& name) const {
    return ReadBytes(dir_ + "/" + name).value_or("(none)");
  }
  std::string Export(const std::string& level) const {
    WriteBytes(dir_ + "/../expected.RAW", level);
    Must("tavro-level export ../expected.RAW -o ../expected.LEV");
    return ReadBytes(dir_ + "/../expected.LEV").value_or("");
  }

 private:
  ProcessOptions options_;
  std::string dir_;
};

TEST(GitLevels, TheReadmeSectionRunsAsWritten) {
  const std::vector<Example> examples = SectionExamples();
  ASSERT_GE(Recipe().size(), 6u);
  TempDir top;
  const std::string dir = top / "game";
  std::filesystem::create_directories(dir + "/levels");
  Repo repo(dir);
  repo.Init();
  // The story the section tells: the branch ghosts made cell 7,3 a power dot and moved
  // ghost a; main made it a wall.
  const std::string base = Level("check/clean.level");
  repo.CommitLevel(base, "levels", "LEVEL1");
  repo.Must("git checkout -q -b ghosts");
  const std::string theirs = Changed(base, {{CellAt(7, 3), "\x10"}, {MarkerAt(1), "\x54\x6c"}});
  repo.CommitLevel(theirs, "ghosts", "LEVEL1");
  repo.Must("git checkout -q main");
  const std::string ours = Changed(base, {{CellAt(7, 3), "\x02"}});
  repo.CommitLevel(ours, "wall", "LEVEL1");

  for (const Example& e : examples) {
    SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": " + e.command);
    EXPECT_EQ(repo.Sh(e.command).out, e.output);
  }
  // The merge took theirs for the conflict and the ghost's move, and was committed.
  const std::string merged = Changed(ours, {{CellAt(7, 3), "\x10"}, {MarkerAt(1), "\x54\x6c"}});
  EXPECT_EQ(repo.Must("git show HEAD:levels/LEVEL1.RAW"), merged);
  EXPECT_EQ(repo.Must("git show HEAD:levels/LEVEL1.LEV"), repo.Export(merged));
  EXPECT_EQ(repo.Must("git rev-list --parents -n 1 HEAD | wc -w"), "3\n");
}

struct Scenario {
  std::string name;
  std::vector<Change> ours, theirs;
  std::vector<Change> merged;          // from base: the result, ours in each conflict
  std::vector<std::string> conflicts;  // units, as the messages name them
  std::vector<Change> settled;         // from merged: with theirs taken for each conflict
};

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"different cells and a marker",
       {{CellAt(7, 3), "\x02"}},
       {{CellAt(12, 5), "\x10"}, {MarkerAt(1), "\x54\x6c"}},
       {{CellAt(7, 3), "\x02"}, {CellAt(12, 5), "\x10"}, {MarkerAt(1), "\x54\x6c"}},
       {},
       {}},
      {"the same cell and marker alike",
       {{CellAt(7, 3), "\x10"}, {MarkerAt(2), "\x54\x54"}, {CellAt(9, 9), "\x17"}},
       {{CellAt(7, 3), "\x10"}, {MarkerAt(2), "\x54\x54"}, {CellAt(12, 5), "\x10"}},
       {{CellAt(7, 3), "\x10"},
        {MarkerAt(2), "\x54\x54"},
        {CellAt(9, 9), "\x17"},
        {CellAt(12, 5), "\x10"}},
       {},
       {}},
      {"the same cell differently",
       {{CellAt(7, 3), "\x02"}},
       {{CellAt(7, 3), "\x10"}, {CellAt(8, 3), "\x10"}},
       {{CellAt(7, 3), "\x02"}, {CellAt(8, 3), "\x10"}},
       {"7,3"},
       {{CellAt(7, 3), "\x10"}}},
      {"a marker moved on both sides",
       {{MarkerAt(0), "\x78\x60"}},
       {{MarkerAt(0), "\x54\x60"}, {CellAt(13, 6), "\x10"}},
       {{MarkerAt(0), "\x78\x60"}, {CellAt(13, 6), "\x10"}},
       {"mok"},
       {{MarkerAt(0), "\x54\x60"}}},
  };
  return scenarios;
}

struct Operation {
  std::string name;
  std::string start;   // run on main, where ours is; theirs is on the branch other
  std::string finish;  // once the conflicts are settled and added
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"merge", "git merge -q other", "git commit -q --no-edit"},
      // A rebase replays other onto main: main is ours, other's commit theirs.
      {"rebase", "git checkout -q other && git rebase -q main", "git rebase --continue"},
      {"cherry-pick", "git cherry-pick other", "git cherry-pick --continue"},
  };
  return operations;
}

void RunScenario(const std::string& fixture, const Scenario& s, const Operation& op) {
  SCOPED_TRACE(fixture + ", " + s.name + ", " + op.name);
  TempDir top;
  const std::string dir = top / "game";
  std::filesystem::create_directories(dir);
  Repo repo(dir);
  repo.Init();
  repo.SetUp();
  const std::string base = Level(fixture);
  repo.CommitLevel(base, "base");
  repo.Must("git branch other");
  repo.CommitLevel(Changed(base, s.ours), "ours");
  repo.Must("git checkout -q other");
  repo.CommitLevel(Changed(base, s.theirs), "theirs");
  repo.Must("git checkout -q main");

  const ProcessResult started = repo.Sh(op.start);
  const std::string merged = Changed(base, s.merged);
  EXPECT_EQ(repo.File("levels/L.RAW"), merged);
  EXPECT_EQ(repo.File("levels/L.LEV"), repo.Export(merged));
  if (s.conflicts.empty()) {
    EXPECT_EQ(started.status, 0) << started.out;
    EXPECT_EQ(repo.Must("git status --porcelain --untracked-files=no"), "");
    EXPECT_EQ(repo.Must("git show HEAD:levels/L.RAW"), merged);
    return;
  }
  EXPECT_NE(started.status, 0);
  for (const std::string& unit : s.conflicts) {
    const std::string line =
        "levels/L.RAW" + std::string(unit == "mok" ? ": " : ":") + unit + ": conflict: base ";
    EXPECT_NE(("\n" + started.out).find("\n" + line), std::string::npos) << started.out;
  }
  EXPECT_EQ(repo.Must("git diff --name-only --diff-filter=U"), "levels/L.LEV\nlevels/L.RAW\n");

  // Theirs for each conflict, from the index's stage 3, and the .LEV written again.
  std::string units;
  for (const std::string& unit : s.conflicts) units += " " + unit;
  repo.Must("git show :3:levels/L.RAW | tavro-level take - levels/L.RAW" + units);
  repo.Must("tavro-level export levels/L.RAW && git add levels && " + op.finish);
  const std::string settled = Changed(merged, s.settled);
  EXPECT_EQ(repo.Must("git show HEAD:levels/L.RAW"), settled);
  EXPECT_EQ(repo.Must("git show HEAD:levels/L.LEV"), repo.Export(settled));
  EXPECT_EQ(repo.Must("git status --porcelain --untracked-files=no"), "");
}

class GitScenarios : public ::testing::TestWithParam<std::string> {};

TEST_P(GitScenarios, MergeRebaseAndCherryPickGoCellByCell) {
  for (const Operation& op : Operations())
    for (const Scenario& s : Scenarios()) RunScenario(GetParam(), s, op);
}

// A level with empty cells holds 0 bytes, and git takes its file for binary; one without
// is text to git, which would merge it line by line.
INSTANTIATE_TEST_SUITE_P(Levels, GitScenarios,
                         ::testing::Values("check/clean.level", "git/no_zero_byte.level"),
                         [](const auto& param_info) {
                           return param_info.param.find("no_zero") == std::string::npos
                                      ? "WithZeroBytes"
                                      : "WithoutZeroBytes";
                         });

TEST(GitLevels, APreCommitHookChecksTheStagedBytes) {
  TempDir top;
  const std::string dir = top / "game";
  std::filesystem::create_directories(dir);
  Repo repo(dir);
  repo.Init();
  repo.SetUp();
  const std::string clean = Level("check/clean.level");
  const std::string broken = Changed(clean, {{CellAt(7, 4), "\xc8"}});
  repo.CommitLevel(clean, "base");

  // Broken as staged, clean in the work tree: refused.
  WriteBytes(dir + "/levels/L.RAW", broken);
  repo.Must("tavro-level export levels/L.RAW && git add levels");
  WriteBytes(dir + "/levels/L.RAW", clean);
  ProcessResult r = repo.Sh("git commit -qm broken");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("levels/L.RAW:7,4: code 200 draws nothing\n"), std::string::npos) << r.out;
  EXPECT_EQ(repo.Must("git rev-list --count HEAD"), "1\n");

  // A .RAW staged without the .LEV exported again: refused.
  const std::string changed = Changed(clean, {{CellAt(7, 3), "\x10"}});
  repo.Must("git reset -q");
  WriteBytes(dir + "/levels/L.RAW", changed);
  repo.Must("git add levels/L.RAW");
  r = repo.Sh("git commit -qm stale");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("levels/L.LEV: not the export of levels/L.RAW; run tavro-level export "
                       "levels/L.RAW\n"),
            std::string::npos)
      << r.out;

  // Clean as staged, broken in the work tree: committed.
  repo.Must("tavro-level export levels/L.RAW && git add levels");
  WriteBytes(dir + "/levels/L.RAW", broken);
  r = repo.Sh("git commit -qm clean");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "levels/L.RAW: 252 pellets\n");
  EXPECT_EQ(repo.Must("git show HEAD:levels/L.RAW"), changed);
}

// Each side is clean; the merge of the two is not, and git would commit it on its own.
TEST(GitLevels, ACleanMergeThatBreaksALevelIsNotCommitted) {
  TempDir top;
  const std::string dir = top / "game";
  std::filesystem::create_directories(dir);
  Repo repo(dir);
  repo.Init();
  repo.SetUp();
  const std::string base = Level("check/clean.level");  // 252 pellets
  repo.CommitLevel(base, "base");
  repo.Must("git checkout -q -b other");
  repo.CommitLevel(Changed(base, {{CellAt(2, 15), "\x0b"}, {CellAt(3, 15), "\x0b"}}), "theirs");
  repo.Must("git checkout -q main");
  repo.CommitLevel(Changed(base, {{CellAt(2, 16), "\x0b"}, {CellAt(3, 16), "\x0b"}}), "ours");

  const ProcessResult r = repo.Sh("git merge -q other");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("levels/L.RAW: 256 pellets, more than the 255"), std::string::npos) << r.out;
  EXPECT_EQ(repo.Must("git rev-list --count HEAD"), "2\n");
}

TEST(GitLevels, ACloneWithOnlyTheCommittedAttributesNeverMergesALevelAsText) {
  TempDir top;
  Repo origin(top / "game");
  std::filesystem::create_directories(top / "game");
  origin.Init();
  origin.SetUp();
  // Text to git, with no line break in it: any two changes fall on one line.
  const std::string base = Level("git/no_zero_byte.level");
  origin.CommitLevel(base, "base");
  Repo clone(top / "clone");
  origin.Must("git clone -q . ../clone");
  clone.Must("git config user.email designer@example.org && git config user.name Designer");
  clone.Must("git checkout -q -b other");
  clone.CommitLevel(Changed(base, {{CellAt(7, 3), "\x10"}}), "theirs");
  clone.Must("git checkout -q main");
  const std::string ours = Changed(base, {{CellAt(8, 3), "\x02"}});
  clone.CommitLevel(ours, "ours");

  const ProcessResult r = clone.Sh("git merge other");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("CONFLICT"), std::string::npos) << r.out;
  EXPECT_EQ(clone.File("levels/L.RAW"), ours);
  EXPECT_EQ(clone.Must("git diff --name-only --diff-filter=U"), "levels/L.LEV\nlevels/L.RAW\n");
}

}  // namespace
}  // namespace tavro

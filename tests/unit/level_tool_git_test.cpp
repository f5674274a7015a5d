// Levels in git with the real git: the README's section "Levels in git" run as written, and
// its recipe set up in new repositories for what a team meets: merge, rebase and cherry-pick
// of levels changed on two branches, settling a conflict, the .LEV kept in step, criss-cross
// merges, the hooks' checks of what is staged and of what a push sends, links and octopus
// merges refused, line ends under core.autocrlf, and a clone that has only the committed
// attributes.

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
// output.
std::vector<Example> SectionExamples() {
  std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/README.md");
  std::vector<Example> examples;
  bool in_section = false, in_block = false;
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
    if (text.starts_with("$ ")) {
      examples.push_back({number, text.substr(2), "", block});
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
  // The recipe in a clone, whose .gitattributes came with it.
  void SetUpClone() {
    for (const std::string& line : Recipe()) {
      if (line.find(">> .gitattributes") == std::string::npos) {
        EXPECT_EQ(Must(line), "") << line;
      }
    }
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
  const std::string& dir() const { return dir_; }
  std::string File(const std::string& name) const {
    return ReadBytes(dir_ + "/" + name).value_or("(none)");
  }
  // A merge of `branch` that commits `level` and its export, however git merged it: how each
  // side of a criss-cross settles what it met.
  void MergeSettling(const std::string& branch, const std::string& level) {
    Must("git merge -q --no-commit --no-ff " + branch + " >/dev/null 2>&1 || true");
    WriteBytes(dir_ + "/levels/L.RAW", level);
    Must("tavro-level export levels/L.RAW && git add -A && git commit -q --no-verify -m merge");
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

// A new repository in TOP/game, set up by the recipe: where every scenario starts.
Repo RecipeRepo(const TempDir& top) {
  const std::string dir = top / "game";
  std::filesystem::create_directories(dir);
  Repo repo(dir);
  repo.Init();
  repo.SetUp();
  return repo;
}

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
  // The hooks that every scenario below drives are the one tavro-level prints.
  const std::string hook = repo.Must("tavro-level git-hook");
  EXPECT_NE(hook.find("tavro-level check"), std::string::npos);
  for (const char* name : {"pre-commit", "pre-merge-commit", "pre-applypatch", "pre-push"})
    EXPECT_EQ(repo.File(".git/hooks/" + std::string(name)), hook) << name;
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
  Repo repo = RecipeRepo(top);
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

// Two branches that each merged the other's first commit: two merge bases, which git merges
// into one with merge --inner before it merges the branches.
struct CrissCross {
  std::string name;
  std::vector<Change> x, y;                  // each branch's first commit, from base
  std::vector<Change> x_settles, y_settles;  // what each one's merge of the other committed
  std::vector<Change> x_after;               // then on x (main), from x_settles
  std::vector<Change> merged;                // from base: the result, ours in each conflict
  std::vector<std::string> conflicts;
};

const std::vector<CrissCross>& CrissCrosses() {
  static const std::vector<CrissCross> cases = {
      {"the bases settled a cell differently",
       {{CellAt(7, 3), "\x10"}},
       {{CellAt(7, 3), "\x02"}},
       {{CellAt(7, 3), "\x10"}},
       {{CellAt(7, 3), "\x02"}},
       {},
       {{CellAt(7, 3), "\x10"}},
       {"7,3"}},
      {"the bases settled a cell and a marker alike",
       {{CellAt(7, 3), "\x10"}, {MarkerAt(1), "\x54\x6c"}},
       {{CellAt(7, 3), "\x02"}},
       {{CellAt(7, 3), "\x10"}, {MarkerAt(1), "\x54\x6c"}},
       {{CellAt(7, 3), "\x10"}, {MarkerAt(1), "\x54\x6c"}},
       {{CellAt(12, 5), "\x10"}},
       {{CellAt(7, 3), "\x10"}, {MarkerAt(1), "\x54\x6c"}, {CellAt(12, 5), "\x10"}},
       {}},
      {"a change undone after the criss-cross",
       {{CellAt(7, 3), "\x10"}},
       {{CellAt(9, 9), "\x17"}},
       {{CellAt(7, 3), "\x10"}, {CellAt(9, 9), "\x17"}},
       {{CellAt(7, 3), "\x10"}, {CellAt(9, 9), "\x17"}},
       {{CellAt(7, 3), "\x0b"}},
       {{CellAt(9, 9), "\x17"}},
       {}},
      {"a marker the bases moved differently",
       {{MarkerAt(0), "\x78\x60"}},
       {{MarkerAt(0), "\x54\x60"}},
       {{MarkerAt(0), "\x78\x60"}},
       {{MarkerAt(0), "\x54\x60"}},
       {{CellAt(12, 5), "\x10"}},
       {{MarkerAt(0), "\x78\x60"}, {CellAt(12, 5), "\x10"}},
       {"mok"}},
  };
  return cases;
}

// The outer merge's result, listed conflicts and unmerged paths, both for the .RAW and the
// .LEV beside it.
void ExpectMerged(Repo& repo, const ProcessResult& r, const std::string& merged,
                  const std::vector<std::string>& conflicts) {
  EXPECT_EQ(repo.File("levels/L.RAW"), merged);
  EXPECT_EQ(repo.File("levels/L.LEV"), repo.Export(merged));
  if (conflicts.empty()) {
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(repo.Must("git status --porcelain --untracked-files=no"), "");
    EXPECT_EQ(repo.Must("git show HEAD:levels/L.RAW"), merged);
    return;
  }
  EXPECT_NE(r.status, 0);
  for (const std::string file : {"levels/L.RAW", "levels/L.LEV"})
    for (const std::string& unit : conflicts) {
      const std::string line = file + std::string(unit == "mok" ? ": " : ":") + unit +
                               ": conflict: base unsettled (the merge bases differ)";
      EXPECT_NE(("\n" + r.out).find("\n" + line), std::string::npos) << r.out;
    }
  EXPECT_EQ(repo.Must("git diff --name-only --diff-filter=U"), "levels/L.LEV\nlevels/L.RAW\n");
}

TEST(GitLevels, ACrissCrossMergeConflictsWhereTheMergeBasesDisagree) {
  for (const CrissCross& c : CrissCrosses()) {
    SCOPED_TRACE(c.name);
    TempDir top;
    Repo repo = RecipeRepo(top);
    const std::string base = Level("check/clean.level");
    repo.CommitLevel(base, "base");
    repo.Must("git branch y");
    repo.CommitLevel(Changed(base, c.x), "x");
    repo.Must("git tag x1 && git checkout -q y");
    repo.CommitLevel(Changed(base, c.y), "y");
    repo.Must("git tag y1 && git checkout -q main");
    repo.MergeSettling("y1", Changed(base, c.x_settles));
    repo.Must("git checkout -q y");
    repo.MergeSettling("x1", Changed(base, c.y_settles));
    repo.Must("git checkout -q main");
    if (!c.x_after.empty())
      repo.CommitLevel(Changed(Changed(base, c.x_settles), c.x_after), "after");
    ASSERT_EQ(repo.Must("git merge-base --all main y | wc -l"), "2\n");

    const ProcessResult r = repo.Sh("git merge y");
    ExpectMerged(repo, r, Changed(base, c.merged), c.conflicts);
  }
}

// Three branches from one base, merged in two orders: three merge bases, which git merges
// two at a time, the first merge's base with the third.
TEST(GitLevels, AMergeWithThreeMergeBasesConflictsWhereTheyDisagree) {
  TempDir top;
  Repo repo = RecipeRepo(top);
  const std::string base = Level("check/clean.level");
  repo.CommitLevel(base, "base");
  const std::vector<std::vector<Change>> changes = {
      {{CellAt(7, 3), "\x10"}}, {{CellAt(7, 3), "\x02"}}, {{CellAt(12, 5), "\x10"}}};
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::string p = "p" + std::to_string(i + 1);
    repo.Must("git checkout -q -b " + p + " main");
    repo.CommitLevel(Changed(base, changes[i]), p);
  }
  // x settles 7,3 as p1 did, y as p2 did; both take p3's 12,5.
  const std::string x = Changed(base, {{CellAt(7, 3), "\x10"}, {CellAt(12, 5), "\x10"}});
  const std::string y = Changed(base, {{CellAt(7, 3), "\x02"}, {CellAt(12, 5), "\x10"}});
  repo.Must("git checkout -q -b x p1");
  repo.MergeSettling("p2", Changed(base, changes[0]));
  repo.MergeSettling("p3", x);
  repo.Must("git checkout -q -b y p3");
  repo.MergeSettling("p2", Changed(base, {{CellAt(7, 3), "\x02"}, {CellAt(12, 5), "\x10"}}));
  repo.MergeSettling("p1", y);
  repo.Must("git checkout -q x");
  ASSERT_EQ(repo.Must("git merge-base --all x y | wc -l"), "3\n");

  const ProcessResult r = repo.Sh("git merge y");
  ExpectMerged(repo, r, x, {"7,3"});
}

TEST(GitLevels, APreCommitHookChecksTheStagedBytes) {
  TempDir top;
  Repo repo = RecipeRepo(top);
  const std::string clean = Level("check/clean.level");
  const std::string broken = Changed(clean, {{CellAt(7, 4), "\xc8"}});
  repo.CommitLevel(clean, "base");

  // Broken as staged, clean in the work tree: refused.
  WriteBytes(repo.dir() + "/levels/L.RAW", broken);
  repo.Must("tavro-level export levels/L.RAW && git add levels");
  WriteBytes(repo.dir() + "/levels/L.RAW", clean);
  ProcessResult r = repo.Sh("git commit -qm broken");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("levels/L.RAW:7,4: code 200 draws nothing\n"), std::string::npos) << r.out;
  EXPECT_EQ(repo.Must("git rev-list --count HEAD"), "1\n");

  // A .RAW staged without the .LEV exported again: refused.
  const std::string changed = Changed(clean, {{CellAt(7, 3), "\x10"}});
  repo.Must("git reset -q");
  WriteBytes(repo.dir() + "/levels/L.RAW", changed);
  repo.Must("git add levels/L.RAW");
  r = repo.Sh("git commit -qm stale");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("levels/L.LEV: not the export of levels/L.RAW; run tavro-level export "
                       "levels/L.RAW\n"),
            std::string::npos)
      << r.out;

  // Clean as staged, broken in the work tree: committed.
  repo.Must("tavro-level export levels/L.RAW && git add levels");
  WriteBytes(repo.dir() + "/levels/L.RAW", broken);
  r = repo.Sh("git commit -qm clean");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "levels/L.RAW: 252 pellets\n");
  EXPECT_EQ(repo.Must("git show HEAD:levels/L.RAW"), changed);
}

// A clone of a shared bare remote, set up by the recipe, with a clean level pushed.
struct Team {
  TempDir top;
  Repo repo{top / "game"};
  std::string clean = Level("check/clean.level");
  std::string broken = Changed(clean, {{CellAt(7, 4), "\xc8"}});  // code 200 draws nothing

  Team() {
    std::filesystem::create_directories(top / "game");
    repo.Must("git init -q --bare -b main ../remote.git");
    repo.Init();
    repo.SetUp();
    repo.Must("git remote add origin ../remote.git");
    repo.CommitLevel(clean, "base");
    repo.Must("git push -q origin main");
  }
  std::string Remote() const { return repo.Must("git ls-remote origin main | cut -f1"); }
};

// Rebase, cherry-pick and revert commit without pre-commit: the push checks what they made.
TEST(GitLevels, APushWithAFaultyLevelIsRefusedHoweverItsCommitWasMade) {
  struct Case {
    std::string name, bring;
  };
  const std::vector<Case> cases = {
      {"cherry-pick", "git cherry-pick other"},
      {"rebase", "git checkout -q other && git rebase -q main"},
      {"commit --no-verify", "git merge -q --ff-only other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Team team;
    Repo& repo = team.repo;
    const std::string pushed = team.Remote();
    repo.Must("git checkout -q -b other");
    repo.CommitLevel(team.broken, "broken");
    repo.Must("git checkout -q main");
    if (c.name != "commit --no-verify") {
      // A good change on main, so that each brings its commit onto a new base.
      WriteBytes(repo.dir() + "/levels/L.RAW", Changed(team.clean, {{CellAt(7, 3), "\x10"}}));
      repo.Must("tavro-level export levels/L.RAW && git commit -qam good");
    }
    repo.Must(c.bring);
    const ProcessResult r = repo.Sh("git push origin HEAD:main");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("levels/L.RAW:7,4: code 200 draws nothing\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" broken\n"), std::string::npos) << r.out;  // the commit named
    EXPECT_EQ(team.Remote(), pushed);
  }
  // Good levels go, in new commits and in a merge of two branches.
  Team team;
  Repo& repo = team.repo;
  repo.Must("git checkout -q -b other");
  repo.CommitLevel(Changed(team.clean, {{CellAt(12, 5), "\x10"}}), "theirs");
  repo.Must("git checkout -q main");
  repo.CommitLevel(Changed(team.clean, {{CellAt(7, 3), "\x10"}}), "ours");
  repo.Must("git merge -q other");
  const ProcessResult r = repo.Sh("git push -q origin main");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(team.Remote(), repo.Must("git rev-parse HEAD"));
}

// The README's line for checking each commit as a rebase makes it.
TEST(GitLevels, RebaseExecChecksEachCommitItMakes) {
  Team team;
  Repo& repo = team.repo;
  repo.Must("git checkout -q -b other");
  repo.CommitLevel(Changed(team.clean, {{CellAt(12, 5), "\x10"}}), "fine");
  repo.CommitLevel(Changed(team.broken, {{CellAt(12, 5), "\x10"}}), "broken");
  repo.Must("git checkout -q main");
  repo.CommitLevel(Changed(team.clean, {{CellAt(7, 3), "\x10"}}), "good");
  repo.Must("git checkout -q other");
  const ProcessResult r = repo.Sh("git rebase -x '.git/hooks/pre-commit HEAD' main");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("levels/L.RAW:7,4: code 200 draws nothing\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" broken\n"), std::string::npos) << r.out;
  // It stopped after the faulty commit, the one before it checked and kept.
  EXPECT_EQ(repo.Must("git log -2 --format=%s"), "broken\nfine\n");
}

TEST(GitLevels, AmAndAmendAreCheckedAsTheyCommit) {
  Team team;
  Repo& repo = team.repo;
  repo.Must("git checkout -q -b other");
  repo.CommitLevel(team.broken, "broken");
  repo.Must("git format-patch -q -1 -o ../patches && git checkout -q main");
  ProcessResult r = repo.Sh("git am -q ../patches/*.patch");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("levels/L.RAW:7,4: code 200 draws nothing\n"), std::string::npos) << r.out;
  repo.Must("git am --abort");
  EXPECT_EQ(repo.Must("git rev-list --count HEAD"), "1\n");
  // A good one applies, its .LEV's CR LF line ends kept.
  const std::string good = Changed(team.clean, {{CellAt(7, 3), "\x10"}});
  repo.Must("git checkout -q -b good");
  repo.CommitLevel(good, "good");
  repo.Must("git format-patch -q -1 -o ../good && git checkout -q main && git am -q ../good/*");
  EXPECT_EQ(repo.Must("git show HEAD:levels/L.RAW"), good);
  EXPECT_EQ(repo.Must("git show HEAD:levels/L.LEV"), repo.Export(good));

  WriteBytes(repo.dir() + "/levels/L.RAW", team.broken);
  r = repo.Sh("tavro-level export levels/L.RAW && git commit -q -a --amend --no-edit");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("levels/L.RAW:7,4: code 200 draws nothing\n"), std::string::npos) << r.out;
  EXPECT_EQ(repo.Must("git show HEAD:levels/L.RAW"), good);
}

// What stands at a level's path and is no file is refused, and what it points to is not read:
// here a good level, outside the repository, that would pass.
TEST(GitLevels, ALinkOrASubmoduleAtALevelsPathIsRefusedUnread) {
  struct Case {
    std::string name, stage, finding;
  };
  const std::vector<Case> cases = {
      {"a symbolic link", "ln -s \"$PWD/../good.RAW\" levels/LINK.RAW && git add levels",
       "levels/LINK.RAW: a symbolic link, not a level file\n"},
      {"a link over a level", "rm levels/L.RAW && ln -s ../../good.RAW levels/L.RAW && git add -A",
       "levels/L.RAW: a symbolic link, not a level file\n"},
      {"a submodule",
       "git update-index --add --cacheinfo 160000,$(git rev-parse HEAD),levels/SUB.RAW",
       "levels/SUB.RAW: a submodule, not a level file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Team team;
    Repo& repo = team.repo;
    WriteBytes(team.top / "good.RAW", team.clean);
    repo.Must(c.stage);
    ProcessResult r = repo.Sh("git commit -qm link");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(c.finding), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("252 pellets"), std::string::npos) << r.out;  // good.RAW not read
    // Committed without the hook, it does not reach the remote.
    repo.Must("git commit -q --no-verify -m link");
    r = repo.Sh("git push origin main");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(c.finding), std::string::npos) << r.out;
  }
}

// git merges each file of an octopus with merge-file and no driver; a level without a 0
// byte, with line feeds in it, it merges as text.
TEST(GitLevels, AnOctopusMergeOfLevelsIsNotCommitted) {
  for (const std::string fixture : {"check/clean.level", "git/no_zero_byte.level"}) {
    SCOPED_TRACE(fixture);
    TempDir top;
    Repo repo = RecipeRepo(top);
    // Line feeds (code 10) put the changes below on lines of their own, with a line between,
    // and a and b change one row of the .LEV.
    std::string base = Level(fixture);
    for (const auto& [x, y] : {std::pair{3, 7}, {5, 13}, {12, 9}, {13, 17}, {19, 5}})
      base[CellAt(x, y)] = '\x0a';
    repo.CommitLevel(base, "base");
    repo.Must("git checkout -q -b a");
    repo.CommitLevel(Changed(base, {{CellAt(1, 10), "\x10"}}), "a");
    repo.Must("git checkout -q -b b main");
    repo.CommitLevel(Changed(base, {{CellAt(15, 10), "\x10"}}), "b");
    repo.Must("git checkout -q main");
    repo.CommitLevel(Changed(base, {{CellAt(10, 5), "\x10"}}), "main");
    const std::string head = repo.Must("git rev-parse HEAD");

    ProcessResult r = repo.Sh("git merge -m octopus a b");
    EXPECT_NE(r.status, 0);
    // Whatever git left, finishing the merge as a user would is refused.
    r = repo.Sh("tavro-level export levels/L.RAW; git add levels && git commit -qm octopus");
    EXPECT_EQ(repo.Must("git rev-parse HEAD"), head) << r.out;
    if (fixture.starts_with("git/")) {
      EXPECT_NE(r.out.find("an octopus merge merges levels as text; merge the branches one at a "
                           "time\n"),
                std::string::npos)
          << r.out;
    }
  }
}

// core.autocrlf would turn a .LEV's CR LF into LF as git stores it, and LF into CR LF as it
// checks text out, a level file's bytes 13 and 10 too where it takes the level for text.
TEST(GitLevels, EveryLevelByteIsKeptWhateverAutocrlfSays) {
  for (const std::string autocrlf : {"input", "true"}) {
    SCOPED_TRACE(autocrlf);
    TempDir top;
    std::filesystem::create_directories(top / "game/levels");
    Repo origin(top / "game");
    origin.Must("git init -q --bare -b main ../remote.git");
    origin.Init();
    origin.Must("git config core.autocrlf " + autocrlf);
    origin.SetUp();
    origin.Must("git remote add origin ../remote.git");
    // Text to git, with a CR LF and a lone LF in it.
    const std::string base = Changed(Level("git/no_zero_byte.level"),
                                     {{CellAt(3, 3), "\x0d\x0a"}, {CellAt(9, 9), "\x0a"}});
    WriteBytes(origin.dir() + "/levels/L.RAW", base);
    const ProcessResult committed =
        origin.Sh("tavro-level export levels/L.RAW && git add -A && git commit -qm base");
    ASSERT_EQ(committed.status, 0) << committed.out;
    EXPECT_EQ(origin.Must("git show HEAD:levels/L.RAW"), base);
    EXPECT_EQ(origin.Must("git show HEAD:levels/L.LEV"), origin.Export(base));
    origin.Must("git push -q origin main");

    Repo clone(top / "clone");
    origin.Must("git clone -q -c core.autocrlf=" + autocrlf + " ../remote.git ../clone");
    EXPECT_EQ(clone.File("levels/L.RAW"), base);
    EXPECT_EQ(clone.File("levels/L.LEV"), origin.Export(base));
    clone.Must("git config user.email designer@example.org && git config user.name Designer");
    clone.SetUpClone();
    const std::string theirs = Changed(base, {{CellAt(12, 5), "\x0a"}});
    const std::string ours = Changed(base, {{CellAt(7, 3), "\x0d"}});
    for (const auto& [branch, level] : {std::pair{"other", theirs}, {"main", ours}}) {
      clone.Must(std::string("git checkout -q ") + (branch == std::string("other") ? "-b " : "") +
                 branch);
      WriteBytes(top / "clone/levels/L.RAW", level);
      clone.Must("tavro-level export levels/L.RAW && git commit -qam " + std::string(branch));
    }
    const ProcessResult merged = clone.Sh("git merge -q other && git push -q origin main");
    EXPECT_EQ(merged.status, 0) << merged.out;
    const std::string both = Changed(ours, {{CellAt(12, 5), "\x0a"}});
    EXPECT_EQ(clone.File("levels/L.RAW"), both);
    EXPECT_EQ(clone.File("levels/L.LEV"), origin.Export(both));
    EXPECT_EQ(clone.Must("git status --porcelain"), "");
    origin.Must("git pull -q origin main");
    EXPECT_EQ(origin.File("levels/L.RAW"), both);
    EXPECT_EQ(origin.File("levels/L.LEV"), origin.Export(both));
  }
}

// Each side is clean; the merge of the two is not, and git would commit it on its own.
TEST(GitLevels, ACleanMergeThatBreaksALevelIsNotCommitted) {
  TempDir top;
  Repo repo = RecipeRepo(top);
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

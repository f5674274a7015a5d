// tavro-level install-tiled: the link to the Tiled extension in the user's Tiled folder, made
// once, left as it is when it is there, and never put over something else unasked.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/host_files.h"
#include "support/level_tool_process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

// Runs the tavro-level program as a child process with a temporary folder as its home, then checks
// its exit status, its exact messages and what is left on disk. Install sets up the environment
// and arguments for a run; Link() is where the link should appear, and Ours() is what it should
// lead to. Every test gets a fresh fixture and so a home of its own, but runs within one test
// share it, and several checks depend on what an earlier run left there.
class InstallTiled : public ::testing::Test {
 protected:
  // XDG_CONFIG_HOME is Config() unless `config` says otherwise (nullopt: unset).
  ProcessResult Install(const std::vector<std::string>& args = {},
                        const std::map<std::string, std::optional<std::string>>& config = {},
                        const std::string& program = TAVRO_LEVEL_BINARY) {
    ProcessOptions options;
    options.cwd = home.path();
    options.env["HOME"] = home.path();
    options.env["XDG_CONFIG_HOME"] = Config();
    // Applied after the defaults, so an entry given by a test replaces HOME or XDG_CONFIG_HOME,
    // and nullopt takes the place of the path set above.
    for (const auto& [name, value] : config) options.env[name] = value;
    std::vector<std::string> argv = {program, "install-tiled"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
  }
  std::string Config() const { return home.path() + "/config"; }
  fs::path Link() const { return fs::path(Config()) / "tiled/extensions/tavro"; }
  // What the install puts beside the program, as the build lays it out too.
  static fs::path Ours() {
    // canonical resolves ".." and links and throws if the path does not exist, so the extension
    // has to be laid out beside the built program before these tests run.
    return fs::canonical(fs::path(TAVRO_LEVEL_BINARY).parent_path() / TAVRO_TILED_FROM_BIN);
  }

  TempDir home;
};

TEST_F(InstallTiled, LinksTheExtensionOnceAndLeavesItsOwnLinkAlone) {
  const ProcessResult first = Install();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(fs::read_symlink(Link()), Ours());
  // read_symlink compares only the stored target; these two checks follow the link, so they fail
  // if it dangles or leads to a folder without the extension's files.
  EXPECT_TRUE(fs::is_regular_file(Link() / "tavro.js"));
  EXPECT_TRUE(fs::is_regular_file(Link() / "tavro-tiles.png"));
  EXPECT_EQ(first.out, "linked " + Link().string() + " to " + Ours().string() +
                           "; Tiled loads it when it next starts\n");
  const ProcessResult again = Install();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, Link().string() + " already links to " + Ours().string() + "\n");
  EXPECT_EQ(fs::read_symlink(Link()), Ours());
}

// Where XDG_CONFIG_HOME is unset, empty or relative, the folder is ~/.config's.
TEST_F(InstallTiled, WithoutAnAbsoluteXdgConfigHomeTheFolderIsUnderHome) {
  // The three turns share one home: the first makes the link, and the later ones find it there,
  // which also exits with 0.
  for (const std::optional<std::string>& config :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("config")}) {
    const ProcessResult result = Install({}, {{"XDG_CONFIG_HOME", config}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fs::read_symlink(home / ".config/tiled/extensions/tavro"), Ours());
    // The working directory is the home, so a relative "config" taken as it stands would lead to
    // this very Link(). symlink_status does not follow links, so even a dangling one would count
    // as present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
  }
}

// A link that leads elsewhere is replaced only when asked; a file or folder of its own is
// never touched.
TEST_F(InstallTiled, WhatIsAlreadyThereIsReplacedOnlyWhenItIsALinkAndAsked) {
  fs::create_directories(Link().parent_path());
  // The target need not exist: the link is made dangling, and the refusal must still name where it
  // leads.
  fs::create_directory_symlink("/elsewhere/tavro", Link());
  const ProcessResult refused = Install();
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "tavro-level: " + Link().string() +
                             " already links to /elsewhere/tavro; give --force to link it to " +
                             Ours().string() + " instead\n");
  EXPECT_EQ(fs::read_symlink(Link()), "/elsewhere/tavro");
  const ProcessResult forced = Install({"--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "linked " + Link().string() + " to " + Ours().string() +
                            " in place of /elsewhere/tavro\n");
  EXPECT_EQ(fs::read_symlink(Link()), Ours());
  std::vector<std::string> left;  // no link left half made
  for (const auto& entry : fs::directory_iterator(Link().parent_path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"tavro"});

  for (const bool folder : {true, false}) {
    // Removes the link itself, not the extension it leads to. On the second turn the folder is
    // already gone, and remove then just returns false.
    fs::remove(Link());
    if (folder) {
      fs::create_directory(Link());
      WriteBytes(Link() / "mine.js", "mine");
    } else {
      WriteBytes(Link(), "mine");
    }
    // --force changes nothing here: both runs must give the same status and message.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--force"}}) {
      const ProcessResult result = Install(args);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err, "tavro-level: " + Link().string() +
                                " is already there and is no link; move it away to install\n");
    }
    EXPECT_EQ(ReadBytes(folder ? Link() / "mine.js" : Link()), "mine");
    // remove cannot delete a folder that still holds mine.js, so it is cleared here before the
    // next turn writes a plain file at the same path.
    if (folder) fs::remove_all(Link());
  }
}

TEST_F(InstallTiled, AToolWithNoExtensionBesideItOrAFileGivenIsRefused) {
  TempDir bin;
  // The copy sits in a bin folder of its own, so the relative path from program to extension leads
  // to a place inside the temporary folder where nothing was put.
  const fs::path copy = fs::path(bin.path()) / "bin/tavro-level";
  fs::create_directories(copy.parent_path());
  fs::copy_file(TAVRO_LEVEL_BINARY, copy);
  const ProcessResult alone = Install({}, {}, copy.string());
  EXPECT_EQ(alone.status, 2);
  // Normalised as text only, since canonical would throw on a folder that does not exist.
  const fs::path looked = (copy.parent_path() / TAVRO_TILED_FROM_BIN).lexically_normal();
  EXPECT_EQ(alone.err, "tavro-level: there is no Tiled extension in " + looked.string() +
                           ", where this tavro-level's install puts it\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));

  const ProcessResult file = Install({"LEVEL1.RAW"});
  EXPECT_EQ(file.status, 2);
  EXPECT_NE(file.err.find("install-tiled takes no file"), std::string::npos) << file.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(Link())));
}

}  // namespace
}  // namespace tavro

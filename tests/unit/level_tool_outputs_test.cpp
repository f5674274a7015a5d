// The outputs of tavro-level's commands as a set: two that come to one file are refused
// before anything is written, and a set is in place whole or not at all, whichever host call
// fails.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>

#include "support/file_faults.h"
#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"
#include "tool/command_run.h"
#include "tool/maps/map_commands.h"
#include "tool/maps/tmx.h"

namespace tavro {
namespace {

using testing::FileFaults;
using testing::Maze;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    names.push_back(std::filesystem::relative(entry.path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LevelToolOutputs, TwoOutputsThatComeToOneFileAreRefusedBeforeAnyIsWritten) {
  TempDir dir;
  for (const char* folder : {"a", "b", "out"}) std::filesystem::create_directory(dir / folder);
  WriteBytes(dir / "a/L.RAW", Maze());
  WriteBytes(dir / "b/L.RAW", Maze());
  std::filesystem::create_symlink("a/L.tmx", dir / "link.world");
  std::filesystem::create_symlink("a/L-tiles.png", dir / "dangling.tsx");
  struct Case {
    std::vector<std::string> args;
    std::string first, second;
  };
  const Case cases[] = {
      // Two levels of one name from two folders into one folder.
      {{"export", "a/L.RAW", "b/L.RAW", "-o", "out/"}, "out/L.LEV", "out/L.LEV"},
      {{"render", "a/L.RAW", "b/L.RAW", "-o", "out/"}, "out/L.png", "out/L.png"},
      {{"to-tmx", "a/L.RAW", "b/L.RAW", "-o", "out/"}, "out/L.tmx", "out/L.tmx"},
      {{"to-json", "a/L.RAW", "b/L.RAW", "-o", "out"}, "out/L.json", "out/L.json"},
      // --world or --tileset naming one of the command's own outputs.
      {{"to-tmx", "a/L.RAW", "--world", "a/L.tmx"}, "a/L.tmx", "a/L.tmx"},
      {{"to-tmx", "a/L.RAW", "--world", "b/../a/L-tiles.png"},
       "a/L-tiles.png",
       "b/../a/L-tiles.png"},
      {{"to-json", "a/L.RAW", "--world", "link.world", "-o", "a/L.tmx"}, "a/L.tmx", "link.world"},
      {{"to-tmx", "a/L.RAW", "--tileset", "a/L.tsx", "-o", "a/L.png"}, "a/L.png", "a/L.png"},
      {{"to-tmx", "a/L.RAW", "--tileset", "./a/L.tmx"}, "a/L.tmx", "./a/L.tmx"},
      // A link to a file that is not there yet comes to that file all the same.
      {{"to-tmx", "a/L.RAW", "--world", "dangling.tsx"}, "a/L-tiles.png", "dangling.tsx"},
  };
  const std::vector<std::string> before = Tree(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const auto result = RunLevelTool(c.args, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "tavro-level: " + c.first + " and " + c.second +
                              " are one file; give each output a name of its own\n");
    EXPECT_EQ(Tree(dir.path()), before);
  }
  // Apart, the same levels go each to its own file.
  EXPECT_EQ(RunLevelTool({"to-tmx", "a/L.RAW", "b/L.RAW", "--world", "L.world"}, dir.path()).status,
            0);
}

// A map and its tile picture, written as to-tmx writes them, with each host call failing in
// turn: both files are there or neither, and only a failed sync of the folder after a rename
// leaves both, saying so.
TEST(LevelToolOutputs, AMapAndItsPictureAreInPlaceTogetherOrNotAtAll) {
  TempDir dir;
  const std::string map = dir / "L.tmx", picture = dir / "L-tiles.png";
  const level_tool::CommandLine line;
  std::ostringstream out, err;
  const auto write = [&](level_tool::ToolPlatform& platform) {
    const level_tool::Run run{line, out, err, false, platform, "to-tmx", nullptr};
    level_tool::WriteOutputs(run, {{map, "the map"}, {picture, "the picture"}});
  };
  std::vector<std::string> script;
  {
    level_tool::ToolPlatform platform;
    FileFaults faults(platform.files().host());
    write(platform);
    script = faults.calls;
  }
  // Each rename is followed by its folder's sync: open, fsync, close.
  std::set<std::size_t> syncs;
  for (std::size_t k = 1; k <= script.size(); ++k)
    if (script[k - 1] == "rename") syncs.insert({k + 1, k + 2, k + 3});
  ASSERT_EQ(syncs.size(), 6u);
  ASSERT_EQ(*syncs.rbegin(), script.size());
  for (std::size_t k = 1; k <= script.size(); ++k) {
    SCOPED_TRACE(script[k - 1] + " (call " + std::to_string(k) + ")");
    std::filesystem::remove(map);
    std::filesystem::remove(picture);
    level_tool::ToolPlatform platform;
    FileFaults faults(platform.files().host());
    faults.FailCall(k, EIO);
    std::string message;
    try {
      write(platform);
    } catch (const level_tool::ToolError& e) {
      message = e.what();
    }
    ASSERT_FALSE(message.empty());
    if (syncs.contains(k)) {
      EXPECT_EQ(ReadBytes(map), "the map");
      EXPECT_EQ(ReadBytes(picture), "the picture");
      EXPECT_TRUE(
          message.ends_with(" while syncing its folder; the file is in place but may "
                            "not survive a power cut"))
          << message;
    } else {
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{}) << message;
    }
  }
}

// to-tmx itself: the map, which names the picture, goes in place after it. When the map's
// rename fails, a picture that was there before is the new one, and no map is left.
TEST(LevelToolOutputs, ToTmxPutsTheMapInPlaceLastAndRemovesOnlyWhatItMadeNew) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  WriteBytes(dir / "L-tiles.png", "old picture");
  level_tool::CommandLine line;
  line.files = {dir / "L.RAW"};
  std::ostringstream out, err;
  level_tool::ToolPlatform platform;
  const level_tool::Run run{line, out, err, false, platform, "to-tmx", nullptr};
  std::vector<std::string> renamed;
  auto& rename = platform.files().host().calls.rename;
  rename = [&renamed, real = rename](const char* from, const char* to) {
    renamed.push_back(std::filesystem::path(to).filename());
    if (renamed.size() == 2) {
      errno = EIO;
      return -1;
    }
    return real(from, to);
  };
  EXPECT_EQ(level_tool::ToMaps(run, ".tmx", level_tool::WriteTmx), 2);
  EXPECT_EQ(renamed, (std::vector<std::string>{"L-tiles.png", "L.tmx"}));
  EXPECT_EQ(err.str(), "tavro-level: " + dir / "L.tmx" + ": input/output error (error 162)\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"L-tiles.png", "L.RAW"}));
  EXPECT_NE(ReadBytes(dir / "L-tiles.png"), "old picture");
}

}  // namespace
}  // namespace tavro

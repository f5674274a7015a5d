// What tavro-level writes where someone else has been: links planted at or on the way to an
// output, an old gallery with links in it, a gallery that fails part of the way, and outputs
// that are pipes or devices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/file_faults.h"
#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"
#include "tool/command_run.h"
#include "tool/gallery/gallery.h"

namespace tavro {
namespace {

using testing::FileFaults;
using testing::Maze;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

namespace fs = std::filesystem;

// Everything under `root`, without following a link: a folder as "/", a link as "-> TARGET",
// a pipe as "|", a file as its bytes.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    if (e.is_symlink())
      tree[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      tree[name] = "/";
    else if (e.is_fifo())
      tree[name] = "|";
    else
      tree[name] = ReadBytes(e.path()).value_or("?");
  }
  return tree;
}

// A user with no name, who owns what the test says it owns.
constexpr uid_t kOther = 4242;

// Links and folders the host says `kOther` owns, for showing another user's links without
// being the super-user.
void OwnedByOther(FileCalls& calls, std::set<std::string> paths) {
  calls.lstat = [real = calls.lstat, paths = std::move(paths)](const char* path, struct stat* st) {
    const int result = real(path, st);
    if (result == 0 && paths.contains(path)) st->st_uid = kOther;
    return result;
  };
}

TEST(LevelToolPlanted, ALinkIsFollowedOnlyWhenItIsTheUsersOwnOrRoots) {
  struct Case {
    const char* name;
    const char* output;  // under out/
    std::string link_from, link_to;
    uid_t owner;               // of the link; kOther owns out/ in every case
    const char* refused_link;  // as the message names it; null when written through
  };
  const uid_t me = geteuid();
  const Case cases[] = {
      {"the user's own link", "out/L.LEV", "out/L.LEV", "../outside/L.LEV", me, nullptr},
      {"root's link", "out/L.LEV", "out/L.LEV", "../outside/L.LEV", 0, nullptr},
      {"another's link", "out/L.LEV", "out/L.LEV", "../outside/L.LEV", kOther, "out/L.LEV"},
      {"another's dangling link", "out/L.LEV", "out/L.LEV", "../outside/new.LEV", kOther,
       "out/L.LEV"},
      {"another's link to a folder on the way", "out/levels/L.LEV", "out/levels", "../outside",
       kOther, "out/levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "outside");
    WriteBytes(dir / "outside/L.LEV", "precious");
    fs::create_symlink(c.link_to, dir / c.link_from);
    level_tool::CommandLine line;
    std::ostringstream out, err;
    level_tool::ToolPlatform platform;
    std::set<std::string> others = {dir / "out"};
    if (c.owner == kOther) others.insert(dir / c.link_from);
    if (c.owner == 0 && me != 0) {
      // Only the super-user can make a link root's; the host says so instead.
      FileCalls& calls = platform.files().host().calls;
      calls.lstat = [real = calls.lstat, link = dir / c.link_from](const char* p, struct stat* st) {
        const int result = real(p, st);
        if (result == 0 && link == p) st->st_uid = 0;
        return result;
      };
    }
    OwnedByOther(platform.files().host().calls, others);
    const auto before = Tree(dir / "outside");
    const level_tool::Run run{line, out, err, false, platform, "export", nullptr};
    const std::string output = dir / c.output;
    std::string message;
    try {
      level_tool::WriteOutputs(run, {{output, "new"}, {dir / "out/other.LEV", "other"}});
    } catch (const level_tool::ToolError& e) {
      message = e.what();
    }
    if (c.refused_link == nullptr) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(ReadBytes(dir / "outside/L.LEV"), "new");
      EXPECT_TRUE(fs::is_symlink(dir / c.link_from));
      continue;
    }
    EXPECT_EQ(message, dir / c.refused_link +
                           ": a link owned by uid 4242, who is neither you nor root; no output "
                           "is written through it");
    EXPECT_EQ(Tree(dir / "outside"), before);
    // Refused before anything of the set is written.
    EXPECT_FALSE(fs::exists(dir / "out/other.LEV"));
  }
}

// The reported case: root writing into a folder of an ordinary user, who planted links there.
// Only the super-user can give a link to another user, so only the super-user runs it.
TEST(LevelToolPlanted, ExportAndGalleryAsRootRefuseAnOrdinaryUsersLinks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the super-user to plant another user's link";
  TempDir dir;
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "secret");
  WriteBytes(dir / "secret/root-only", "precious");
  fs::permissions(dir / "secret/root-only", fs::perms::owner_read | fs::perms::owner_write);
  WriteBytes(dir / "A.RAW", Maze());
  WriteBytes(dir / "B.RAW", Maze());
  fs::create_symlink("../secret/root-only", dir / "out/B.LEV");
  ASSERT_EQ(lchown((dir / "out").c_str(), kOther, kOther), 0);
  ASSERT_EQ(lchown((dir / "out/B.LEV").c_str(), kOther, kOther), 0);
  const auto r = RunLevelTool({"export", "A.RAW", "B.RAW", "-o", "out/"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tavro-level: out/B.LEV: a link owned by uid 4242, who is neither you nor root; no "
            "output is written through it\n");
  EXPECT_EQ(ReadBytes(dir / "secret/root-only"), "precious");
  EXPECT_FALSE(fs::exists(dir / "out/A.LEV"));
  // A gallery's folder that is such a link.
  fs::create_symlink("secret", dir / "site");
  ASSERT_EQ(lchown((dir / "site").c_str(), kOther, kOther), 0);
  const auto g = RunLevelTool({"gallery", "A.RAW", "-o", "site"}, dir.path());
  EXPECT_EQ(g.status, 2);
  EXPECT_EQ(g.err,
            "tavro-level: site: a link owned by uid 4242, who is neither you nor root; no output "
            "is written through it\n");
  EXPECT_EQ(Tree(dir / "secret"), (std::map<std::string, std::string>{{"root-only", "precious"}}));
}

// Links in an old gallery, even the user's own, are not written through: the new gallery is
// all new files, and the links go with the old one.
TEST(LevelToolPlanted, AGalleryNeverWritesThroughALinkInItsFolder) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // in site/, to outside
  };
  const Case cases[] = {
      {"links at its files",
       {{"index.html", "../outside/page"},
        {"levels/L.png", "../../outside/picture"},
        {"levels/L.LEV", "../../outside/new.LEV"}}},
      {"its levels folder a link", {{"levels", "../outside"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir / "L.RAW", Maze());
    fs::create_directories(dir / "outside");
    WriteBytes(dir / "outside/page", "page");
    WriteBytes(dir / "outside/picture", "picture");
    ASSERT_EQ(RunLevelTool({"gallery", "L.RAW", "-o", "site"}, dir.path()).status, 0);
    const auto made = Tree(dir / "site");
    for (const auto& [at, to] : c.links) {
      fs::remove_all(dir / ("site/" + at));
      fs::create_symlink(to, dir / ("site/" + at));
    }
    const auto outside = Tree(dir / "outside");
    const auto r = RunLevelTool({"gallery", "L.RAW", "-o", "site"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Tree(dir / "outside"), outside);
    EXPECT_EQ(Tree(dir / "site"), made);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"L.RAW", "outside", "site"}));
  }
}

// Every host call of a gallery failing in turn, over a new folder and over an old gallery:
// the folder is the old one exactly, and nothing new is left beside it, unless the new gallery
// was in place and only its folder's sync failed, which the message says. It flushes once.
TEST(LevelToolPlanted, AGalleryIsInPlaceWholeOrNotAtAll) {
  struct Variant {
    const char* name;
    std::string site;
    bool old;       // an earlier gallery is there
    bool exchange;  // the file system can swap two names
  };
  const Variant variants[] = {
      {"a new folder in a new folder", "new/site", false, true},
      {"over an old gallery", "site", true, true},
      {"over an old gallery, on a file system that cannot swap", "site", true, false},
  };
  for (const auto& [name, site, old, exchange] : variants) {
    SCOPED_TRACE(name);
    const auto setup = [&](TempDir& dir) {
      WriteBytes(dir / "A.RAW", Maze());
      WriteBytes(dir / "B.RAW", testing::LevelFixture("check/clean.level"));
      WriteBytes(dir / "C.RAW", testing::LevelFixture("check/sealed_dot.level"));
      if (old) {
        ASSERT_EQ(RunLevelTool({"gallery", "A.RAW", "-o", "site"}, dir.path()).status, 0);
      }
    };
    // The message of a gallery of B, C and A into site, and the host calls it made.
    const auto gallery = [&site, &exchange](TempDir& dir, std::size_t failing, int error) {
      level_tool::CommandLine line;
      line.files = {dir / "B.RAW", dir / "C.RAW", dir / "A.RAW"};
      line.values["output"] = dir / site;
      std::ostringstream out, err;
      level_tool::ToolPlatform platform;
      if (!exchange)
        platform.files().host().calls.exchange = [](const char*, const char*) {
          errno = EINVAL;
          return -1;
        };
      FileFaults faults(platform.files().host());
      if (failing != 0) faults.FailCall(failing, error);
      const level_tool::Run run{line, out, err, false, platform, "gallery", nullptr};
      // A level that cannot be read is named on standard error, with status 2; any other
      // failure is thrown.
      std::string message;
      try {
        if (level_tool::Gallery(run) != 0) message = err.str();
      } catch (const level_tool::ToolError& e) {
        message = e.what();
      }
      return std::pair(message, faults.calls);
    };
    std::vector<std::string> script;
    std::map<std::string, std::string> whole;
    {
      TempDir dir;
      setup(dir);
      std::string message;
      std::tie(message, script) = gallery(dir, 0, 0);
      ASSERT_EQ(message, "");
      whole = Tree(dir.path());
    }
    EXPECT_EQ(std::count(script.begin(), script.end(), "syncfs"), 1);
    EXPECT_EQ(std::count(script.begin(), script.end(), "fsync"), 1);  // the folder's, after
    for (std::size_t k = 1; k <= script.size(); ++k) {
      SCOPED_TRACE(script[k - 1] + " (call " + std::to_string(k) + ")");
      TempDir dir;
      setup(dir);
      const auto before = Tree(dir.path());
      const int error = script[k - 1].starts_with("write") ? ENOSPC : EIO;
      const std::string message = gallery(dir, k, error).first;
      ASSERT_NE(message, "");
      if (message.find("the gallery is in place") != std::string::npos)
        EXPECT_EQ(Tree(dir.path()), whole) << message;
      else
        EXPECT_EQ(Tree(dir.path()), before) << message;
    }
  }
}

// The old gallery goes once the new one is in place, so a folder that holds anything else,
// or a level to be read, is refused, before anything is made.
TEST(LevelToolPlanted, AGalleryReplacesOnlyAnEarlierGallery) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // besides an earlier gallery of L.RAW in site/
    std::vector<std::string> args;
    std::string message;
    std::string cwd = "";  // in the test's folder
  };
  const std::string refused = "give -o a new folder, an empty one or an earlier gallery's\n";
  const Case cases[] = {
      {"a file of the user's",
       {"site/notes.txt"},
       {"L.RAW"},
       "site/notes.txt: not made by a gallery; " + refused},
      {"a folder in levels",
       {"site/levels/old/L.RAW"},
       {"L.RAW"},
       "site/levels/old: not made by a gallery; " + refused},
      {"a level read from it",
       {},
       {"site/levels/L.RAW"},
       "site/levels/L.RAW: lies in site, which the new gallery replaces; give -o another "
       "folder\n"},
      {"a file for the folder", {}, {"L.RAW", "-o", "L.RAW"}, "L.RAW: not a folder; " + refused},
      {"the current folder in it",
       {},
       {"../../L.RAW", "-o", ".."},
       "..: holds the current folder, which would go with the old gallery; give -o from outside "
       "it\n",
       "site/levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir / "L.RAW", Maze());
    ASSERT_EQ(RunLevelTool({"gallery", "L.RAW", "-o", "site"}, dir.path()).status, 0);
    for (const std::string& file : c.files) {
      fs::create_directories(fs::path(dir / file).parent_path());
      WriteBytes(dir / file, "mine");
    }
    const auto before = Tree(dir.path());
    std::vector<std::string> args = {"gallery"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.args.size() == 1) args.insert(args.end(), {"-o", "site"});
    const auto r = RunLevelTool(args, dir / c.cwd);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavro-level: " + c.message);
    EXPECT_EQ(Tree(dir.path()), before);
  }
}

// A pipe, a device or a terminal has no place beside it: a map written into one needs a tile
// set of its own, and a tile set is never one. Nothing is written, into the pipe or beside.
TEST(LevelToolPlanted, NothingIsMadeBesideAPipeOrDevice) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"to-tmx", "L.RAW", "-o", "p/fifo"},
       "to-tmx: p/fifo is a device, pipe or terminal, with no place beside it for the tile set's "
       "picture; give -o FILE or --tileset FILE.tsx"},
      {{"to-json", "L.RAW", "-o", "p/fifo"},
       "to-json: p/fifo is a device, pipe or terminal, with no place beside it for the tile "
       "set's picture; give -o FILE or --tileset FILE.tsx"},
      {{"to-tmx", "L.RAW", "--tileset", "p/fifo"},
       "to-tmx: p/fifo is a device, pipe or terminal; --tileset names an ordinary file"},
      {{"gallery", "L.RAW", "-o", "p/fifo"},
       "p/fifo: not a folder; give -o a new folder, an empty one or an earlier gallery's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    TempDir dir;
    WriteBytes(dir / "L.RAW", Maze());
    fs::create_directories(dir / "p");
    ASSERT_EQ(mkfifo((dir / "p/fifo").c_str(), 0600), 0);
    // A reader, so that a write into the pipe would not wait.
    const int reader = open((dir / "p/fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto r = RunLevelTool(c.args, dir.path());
    char byte = 0;
    const ssize_t got = read(reader, &byte, 1);
    close(reader);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("tavro-level: " + c.message + "\n"), std::string::npos) << r.err;
    EXPECT_LE(got, 0);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"L.RAW", "p"}));
    EXPECT_EQ(Tree(dir / "p"), (std::map<std::string, std::string>{{"fifo", "|"}}));
  }
}

// With a tile set of its own, a map goes into a pipe, naming the tile set as seen from where
// the command runs, since a pipe has no folder.
TEST(LevelToolPlanted, AMapIntoAPipeNamesItsTileSetFromHere) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  fs::create_directories(dir / "t");
  fs::create_directories(dir / "p");
  ASSERT_EQ(mkfifo((dir / "p/fifo").c_str(), 0600), 0);
  const int reader = open((dir / "p/fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto r =
      RunLevelTool({"to-tmx", "L.RAW", "--tileset", "t/tavro.tsx", "-o", "p/fifo"}, dir.path());
  std::string map(65536, '\0');
  const ssize_t got = read(reader, map.data(), map.size());
  close(reader);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GT(got, 0);
  map.resize(static_cast<std::size_t>(got));
  EXPECT_NE(map.find("source=\"t/tavro.tsx\""), std::string::npos) << map;
  EXPECT_TRUE(fs::exists(dir / "t/tavro.png"));
  EXPECT_EQ(Tree(dir / "p"), (std::map<std::string, std::string>{{"fifo", "|"}}));
}

}  // namespace
}  // namespace tavro

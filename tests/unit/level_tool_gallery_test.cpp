// tavro-level gallery: the folder it writes, its files' bytes and the page's text. The page in
// a real browser is tests/e2e/gallery_browser_test.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/png_file.h"
#include "support/tool_levels.h"
#include "tool/gallery/gallery.h"
#include "tool/gallery/gallery_page.h"

namespace tavro {
namespace {

using testing::LevelFixture;
using testing::Maze;
using testing::ReadBytes;
using testing::ReadPng;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

// Every file under `dir` with its bytes, by its path inside it.
std::map<std::string, std::string> Tree(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      files[e.path().lexically_relative(dir).string()] = ReadBytes(e.path()).value_or("");
  return files;
}

TEST(LevelToolGallery, NamesForTheFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"levels/LEVEL1.RAW", "LEVEL1"},
      {"a b<i>.raw", "a_b_i_"},
      {"\xff\xc3\xa9.RAW", "___"},
      {".RAW", "_RAW"},
      {"..", "_."},
      {"-", "standard-input"},
      {"dir/x.y.RAW", "x.y"},
      {"dir/", "level"},
  };
  for (const auto& [file, stem] : cases) EXPECT_EQ(level_tool::GalleryStem(file), stem) << file;
  EXPECT_EQ(level_tool::HtmlText("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
}

// Each level's files, as the editor and the other commands write them; a level no map can hold
// has none and the page says why; twice over the same levels, the same bytes.
TEST(LevelToolGallery, WritesEachLevelsFilesAndTheSameBytesAgain) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  WriteBytes(dir / "a/L10.RAW", Maze());
  WriteBytes(dir / "a/L2.RAW", LevelFixture("check/clean.level"));
  WriteBytes(dir / "b/L2.RAW", LevelFixture("check/code_without_tile.level"));
  WriteBytes(dir / "<b>&.RAW", LevelFixture("check/sealed_dot.level"));
  WriteBytes(dir / "tavro.RAW", LevelFixture("check/clean.level"));
  const std::vector<std::string> levels = {"a/L10.RAW", "a/L2.RAW", "b/L2.RAW", "<b>&.RAW",
                                           "tavro.RAW"};
  std::vector<std::string> args = {"gallery"};
  args.insert(args.end(), levels.begin(), levels.end());
  auto first = args, second = args;
  first.insert(first.end(), {"-o", "one"});
  second.insert(second.end(), {"-o", "two/"});
  const auto r = RunLevelTool(first, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "one/index.html\n");
  ASSERT_EQ(RunLevelTool(second, dir.path()).status, 0);
  const auto one = Tree(dir / "one");
  EXPECT_EQ(one, Tree(dir / "two"));

  // Natural order, the second L2 numbered, and the odd name made plain.
  // A level named as the tile set is numbered too.
  for (const char* stem : {"L2", "L2-2", "L10", "_b__", "tavro-2"})
    for (const char* extension : {".png", ".RAW", ".LEV"})
      EXPECT_TRUE(one.contains(std::string("levels/") + stem + extension)) << stem << extension;
  EXPECT_TRUE(one.contains("levels/L2.tmx"));
  EXPECT_FALSE(one.contains("levels/L2-2.tmx"));  // code 200 has no tile
  EXPECT_TRUE(one.contains("levels/tavro.tsx"));
  EXPECT_TRUE(one.contains("levels/tavro.png"));
  EXPECT_EQ(one.at("levels/L10.RAW"), Maze());
  EXPECT_EQ(one.at("levels/L2-2.RAW"), LevelFixture("check/code_without_tile.level"));
  ASSERT_EQ(RunLevelTool({"export", "a/L10.RAW", "-o", "L10.LEV"}, dir.path()).status, 0);
  EXPECT_EQ(one.at("levels/L10.LEV"), ReadBytes(dir / "L10.LEV"));
  ASSERT_EQ(RunLevelTool({"from-tmx", "one/levels/L10.tmx", "-o", "back.RAW"}, dir.path()).status,
            0);
  EXPECT_EQ(ReadBytes(dir / "back.RAW"), Maze());

  const std::string& page = one.at("index.html");
  const auto before = [&](const char* a, const char* b) {
    return page.find(a) != std::string::npos && page.find(a) < page.find(b);
  };
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">"));
  EXPECT_TRUE(before("<h2>L2.RAW</h2>", "<h2>L10.RAW</h2>"));
  EXPECT_NE(page.find("<h2>&lt;b&gt;&amp;.RAW</h2>"), std::string::npos);
  EXPECT_EQ(page.find("<b>&"), std::string::npos);
  EXPECT_NE(page.find("no Tiled map: cell "), std::string::npos);
  EXPECT_NE(page.find(": dot cannot be reached from the Mok&#39;s start</li>"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);  // nothing from anywhere else
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

// Sheet and gallery read every level before anything is written: each that cannot be read
// is named, in order, alike in both, and then nothing is written.
TEST(LevelToolGallery, EveryUnreadableLevelIsNamedAsSheetNamesThem) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", Maze());
  WriteBytes(dir / "short.RAW", "0123456789");
  WriteBytes(dir / "C.RAW", LevelFixture("check/clean.level"));
  const std::vector<std::string> levels = {"A.RAW", "missing.RAW", "short.RAW", "C.RAW"};
  std::string named;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sheet", "-o", "out"}, {"gallery", "-o", "out"}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> line = args;
    line.insert(line.end(), levels.begin(), levels.end());
    const auto r = RunLevelTool(line, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const auto missing = r.err.find("tavro-level: missing.RAW: ");
    const auto too_short = r.err.find("\ntavro-level: short.RAW: ");
    EXPECT_EQ(missing, 0u) << r.err;
    EXPECT_NE(too_short, std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    if (named.empty()) named = r.err;
    EXPECT_EQ(r.err, named);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"A.RAW", "C.RAW", "short.RAW"}));
  }
}

// The title is the user's text, escaped as every other text of the page; the summary under
// it counts the levels and links to each one with findings, in the page's order.
TEST(LevelToolGallery, TitleAndSummary) {
  TempDir dir;
  WriteBytes(dir / "A.RAW", LevelFixture("check/clean.level"));
  WriteBytes(dir / "B&.RAW", LevelFixture("check/sealed_dot.level"));
  WriteBytes(dir / "C.RAW", LevelFixture("check/code_without_tile.level"));
  const std::vector<std::string> levels = {"gallery", "C.RAW", "B&.RAW", "A.RAW", "-o"};
  auto titled = levels;
  titled.insert(titled.end(), {"titled", "--title", "The <Mok>'s \x1b[2Jmazes"});
  ASSERT_EQ(RunLevelTool(titled, dir.path()).status, 0);
  const std::string page = ReadBytes(dir / "titled/index.html").value_or("");
  EXPECT_NE(page.find("<title>The &lt;Mok&gt;&#39;s \\x1b[2Jmazes</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>The &lt;Mok&gt;&#39;s \\x1b[2Jmazes</h1>\n"
                      "<p class=\"summary\">3 levels, 2 with findings: "
                      "<a href=\"#B_\">B&amp;.RAW</a> (1 finding), "
                      "<a href=\"#C\">C.RAW</a> (1 finding).</p>\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<article id=\"B_\">"), std::string::npos);
  EXPECT_EQ(page.find('\x1b'), std::string::npos);

  ASSERT_EQ(RunLevelTool({"gallery", "A.RAW", "-o", "plain"}, dir.path()).status, 0);
  const std::string one = ReadBytes(dir / "plain/index.html").value_or("");
  EXPECT_NE(one.find("<title>1 level</title>"), std::string::npos);
  EXPECT_NE(one.find("<h1>1 level</h1>\n<p class=\"summary\">1 level, none with findings.</p>"),
            std::string::npos)
      << one;

  const auto blank = RunLevelTool({"gallery", "A.RAW", "-o", "blank", "--title", " "}, dir.path());
  EXPECT_EQ(blank.status, 2);
  EXPECT_EQ(blank.err,
            "tavro-level: gallery: --title needs a title, not only spaces\n"
            "Try 'tavro-level gallery --help'.\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "blank"));
}

// The clean level's picture is render's, the grid's area of it; the marked one differs from
// render's only on its finding's cell.
TEST(LevelToolGallery, PicturesAreTheLevelsAreaWithItsFindings) {
  TempDir dir;
  WriteBytes(dir / "clean.RAW", LevelFixture("check/clean.level"));
  ASSERT_EQ(RunLevelTool({"gallery", "clean.RAW", "-o", "g"}, dir.path()).status, 0);
  ASSERT_EQ(RunLevelTool({"render", "clean.RAW"}, dir.path()).status, 0);
  const auto picture = ReadPng(dir / "g/levels/clean.png");
  const auto render = ReadPng(dir / "clean.png");
  ASSERT_TRUE(picture && render);
  ASSERT_EQ(picture->width, 160);
  ASSERT_EQ(picture->height, 176);
  int differ = 0;
  for (int y = 0; y < 176; ++y)
    for (int x = 0; x < 160; ++x) differ += picture->At(x, y) != render->At(8 + x, 8 + y);
  EXPECT_EQ(differ, 0);
  const auto page = ReadBytes(dir / "g/index.html").value_or("");
  EXPECT_NE(page.find("<img src=\"levels/clean.png\" width=\"320\" height=\"352\" alt=\"Level "
                      "clean.RAW: "),
            std::string::npos)
      << page;
  const auto bad = RunLevelTool({"gallery", "clean.RAW"}, dir.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("gallery: give the folder to write with -o DIR"), std::string::npos);
}

}  // namespace
}  // namespace tavro

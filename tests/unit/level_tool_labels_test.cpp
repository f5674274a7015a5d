// tavro-level's labels: the module that draws them is loaded only by the calls that draw text,
// a broken install says so in one line, no usable font leaves the labels out in words, and the
// user's font settings change nothing.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/png_file.h"
#include "support/tool_levels.h"

namespace tavro {
namespace {

using testing::LevelFixture;
using testing::Maze;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::ReadPng;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

constexpr int kFrame = 2;
constexpr int kLevelHeight = 176;  // the level's own area, 22 rows of 8 pixels

ProcessResult RunTool(const std::string& tool, const std::vector<std::string>& args,
                      const std::string& cwd, const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> argv = {tool};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessOptions options;
  options.cwd = cwd;
  options.env["DISPLAY"] = std::nullopt;
  for (const auto& [name, value] : env) options.env[name] = value;
  return RunProcess(argv, options);
}

// Three levels in `dir` for every command to read: A and B differ.
void WriteLevels(const TempDir& dir) {
  WriteBytes(dir / "A.RAW", Maze());
  WriteBytes(dir / "B.RAW", LevelFixture("check/sealed_dot.level"));
  WriteBytes(dir / "C.RAW", LevelFixture("check/no_pellets.level"));
}

// A copy of the tool in DIR/bin, with the label module where the tool looks for it.
struct ToolCopy {
  std::string tool;
  std::string module;
};

ToolCopy CopyTool(const TempDir& dir) {
  const std::filesystem::path built(TAVRO_LEVEL_BINARY);
  const std::filesystem::path relative =
      std::filesystem::relative(TAVRO_LABELS_MODULE, built.parent_path());
  std::filesystem::create_directories(dir / "bin");
  ToolCopy copy{dir / "bin/tavro-level", (dir / "bin/") + relative.string()};
  std::filesystem::copy_file(built, copy.tool);
  std::filesystem::create_directories(std::filesystem::path(copy.module).parent_path());
  return copy;
}

// Without the module, every call that draws no text still works: none of them loads it.
TEST(LevelToolLabels, CallsThatDrawNoTextNeedNoModule) {
  TempDir dir;
  WriteLevels(dir);
  const ToolCopy copy = CopyTool(dir);
  ASSERT_FALSE(std::filesystem::exists(copy.module));
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"check", "A.RAW"}, 1},  // the maze has more pellets than the .LEV header counts
      {{"info", "A.RAW"}, 0},
      {{"text", "A.RAW"}, 0},
      {{"export", "A.RAW", "-o", "A.LEV"}, 0},
      {{"diff", "A.RAW", "B.RAW"}, 1},
      {{"merge", "A.RAW", "A.RAW", "B.RAW", "-o", "M.RAW"}, 0},
      {{"take", "B.RAW", "A.RAW", "mok", "-o", "T.RAW"}, 0},
      {{"render", "A.RAW", "-o", "A.png"}, 0},
      {{"gallery", "A.RAW", "B.RAW", "-o", "site"}, 0},
  };
  for (const auto& c : cases) {
    const ProcessResult r = RunTool(copy.tool, c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.args[0];
  }
}

// A module that is missing or is not one is named in one line, status 2, and no picture;
// the real one draws.
TEST(LevelToolLabels, ABrokenModuleIsOneLineAndNoPicture) {
  const struct {
    const char* what;
    std::optional<std::string> module;  // its bytes; none: no file
    std::string reason;                 // empty: the picture is drawn
  } cases[] = {
      {"missing", std::nullopt, "cannot open shared object file: No such file or directory"},
      {"empty", "", "file too short"},
      {"another library", ReadBytes(TAVRO_ANOTHER_LIBRARY), "it is no label module"},
      {"the module", ReadBytes(TAVRO_LABELS_MODULE), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteLevels(dir);
    const ToolCopy copy = CopyTool(dir);
    if (c.module) WriteBytes(copy.module, *c.module);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sheet", "A.RAW", "-o", "out.png"},
          std::vector<std::string>{"diff", "A.RAW", "B.RAW", "--png", "out.png"}}) {
      const ProcessResult r = RunTool(copy.tool, args, dir.path());
      if (c.reason.empty()) {
        EXPECT_EQ(r.status, args[0] == "diff" ? 1 : 0) << r.err;
        EXPECT_EQ(r.err, "") << args[0];
        EXPECT_TRUE(ReadPng(dir / "out.png")) << args[0];
        std::filesystem::remove(dir / "out.png");
        continue;
      }
      EXPECT_EQ(r.status, 2) << args[0];
      EXPECT_EQ(r.err,
                "tavro-level: cannot load the label module " + copy.module + ": " + c.reason + "\n")
          << args[0];
      EXPECT_FALSE(std::filesystem::exists(dir / "out.png")) << args[0];
    }
  }
}

// With no usable font (none in fontconfig's settings, or no settings at all), sheet and diff
// --png make their pictures without labels and say so in one line; gallery draws no text and
// says nothing. Each with the heap's fresh memory filled with other bytes, which is where
// figures read before they are written would show.
TEST(LevelToolLabels, NoUsableFontLeavesTheLabelsOutInOneLine) {
  const std::string no_font =
      "tavro-level: no usable font: fontconfig finds none; the picture is drawn without its "
      "labels\n";
  for (const char* settings : {"", "/nonexistent/fonts.conf"}) {
    for (const char* perturb : {"0", "85", "170"}) {
      SCOPED_TRACE(std::string("FONTCONFIG_FILE='") + settings + "' MALLOC_PERTURB_=" + perturb);
      TempDir dir;
      WriteLevels(dir);
      const std::map<std::string, std::string> env = {{"FONTCONFIG_FILE", settings},
                                                      {"MALLOC_PERTURB_", perturb}};
      // B's finding is marked: with a font, its legend would be under the pictures.
      const ProcessResult sheet =
          RunTool(TAVRO_LEVEL_BINARY, {"sheet", "A.RAW", "B.RAW", "-o", "s.png"}, dir.path(), env);
      EXPECT_EQ(sheet.status, 0);
      EXPECT_EQ(sheet.err, no_font);
      EXPECT_EQ(sheet.out, "1,1: A.RAW\n2,1: B.RAW\n");
      const auto s = ReadPng(dir / "s.png");
      ASSERT_TRUE(s);
      EXPECT_EQ(s->width, kFrame + 2 * (160 + kFrame));
      EXPECT_EQ(s->height, kFrame + kLevelHeight + kFrame);

      const ProcessResult diff = RunTool(
          TAVRO_LEVEL_BINARY, {"diff", "A.RAW", "B.RAW", "--png", "d.png"}, dir.path(), env);
      EXPECT_EQ(diff.status, 1);
      EXPECT_EQ(diff.err, no_font);
      EXPECT_NE(diff.out, "");
      const auto d = ReadPng(dir / "d.png");
      ASSERT_TRUE(d);
      EXPECT_EQ(d->width, kFrame + 2 * (160 + kFrame));
      EXPECT_EQ(d->height, kFrame + kLevelHeight + kFrame);

      const ProcessResult gallery =
          RunTool(TAVRO_LEVEL_BINARY, {"gallery", "A.RAW", "B.RAW", "-o", "site"}, dir.path(), env);
      EXPECT_EQ(gallery.status, 0);
      EXPECT_EQ(gallery.err, "");
      EXPECT_TRUE(ReadPng(dir / "site/levels/B.png"));
    }
  }
}

// The user's font settings change no pixel: hinting, the autohinter and no antialiasing, set
// by a rule of their own after the system's, give the same picture as none.
TEST(LevelToolLabels, TheUsersFontSettingsChangeNothing) {
  ASSERT_TRUE(std::filesystem::exists("/etc/fonts/fonts.conf"));
  TempDir dir;
  WriteLevels(dir);
  WriteBytes(dir / "fonts.conf", R"(<?xml version="1.0"?>
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="autohint" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
  </match>
</fontconfig>
)");
  const std::vector<std::string> sheet = {"sheet", "A.RAW", "B.RAW", "C.RAW", "--columns", "2"};
  auto with = [&](const std::string& out, const std::map<std::string, std::string>& env) {
    std::vector<std::string> args = sheet;
    args.insert(args.end(), {"-o", out});
    const ProcessResult r = RunTool(TAVRO_LEVEL_BINARY, args, dir.path(), env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return ReadBytes(dir / out).value_or("");
  };
  const std::string plain = with("plain.png", {});
  ASSERT_NE(plain, "");
  EXPECT_TRUE(plain == with("theirs.png", {{"FONTCONFIG_FILE", dir / "fonts.conf"}}));
}

}  // namespace
}  // namespace tavro

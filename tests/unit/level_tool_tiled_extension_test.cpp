// The Tiled extension in the real Tiled, run headless: installed by install-tiled into a
// configuration folder of the test's own, it opens NAME.RAW as the map to-tmx writes and saves
// a map as the level and its .LEV that tavro-level writes, refusing with the tool's reason a
// map that holds no level. Skipped where Tiled is not installed (./test.sh installs it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/host_files.h"
#include "support/level_tool_process.h"

namespace tavro {
namespace {

using Json = nlohmann::json;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

const std::string kTiled = TAVRO_TILED;
const std::string kExamples = std::string(TAVRO_SOURCE_DIR) + "/examples/";
const std::string kToolFolder = std::filesystem::path(TAVRO_LEVEL_BINARY).parent_path().string();

class TiledExtension : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kTiled.empty()) GTEST_SKIP() << "Tiled is not installed";
    ProcessOptions options;
    options.env["XDG_CONFIG_HOME"] = home.path();
    const ProcessResult installed = RunProcess({TAVRO_LEVEL_BINARY, "install-tiled"}, options);
    ASSERT_EQ(installed.status, 0) << installed.err;
  }

  // Tiled in `dir`, headless, with only the test's settings, extension and temporary folder,
  // and tavro-level on its PATH unless `env` says otherwise.
  ProcessResult Tiled(const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env = {}) {
    ProcessOptions options;
    options.cwd = dir.path();
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    options.env["HOME"] = home.path();
    options.env["XDG_CONFIG_HOME"] = home.path();
    options.env["XDG_RUNTIME_DIR"] = home.path();
    options.env["TMPDIR"] = tmp.path();
    options.env["PATH"] = kToolFolder + ":/usr/bin:/bin";
    options.env["TAVRO_LEVEL"] = std::nullopt;
    for (const auto& [name, value] : env) options.env[name] = value;
    std::vector<std::string> argv = {kTiled};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult result = RunProcess(argv, options);
    // Each call's files are gone after it, whatever became of the call: from the folder kept
    // in the runtime folder, and the private folder made where there is none. (Tiled keeps a
    // lock file of its own in the temporary folder.)
    const std::filesystem::path kept = std::filesystem::path(home.path()) / "tavro-tiled";
    if (std::filesystem::exists(kept)) {
      EXPECT_TRUE(std::filesystem::is_empty(kept)) << args.back();
    }
    for (const std::string& left : tmp.Entries())
      EXPECT_FALSE(left.starts_with("tavro-tiled.")) << args.back() << " left " << left;
    return result;
  }
  void TiledOk(const std::vector<std::string>& args,
               const std::map<std::string, std::optional<std::string>>& env = {}) {
    const ProcessResult result = Tiled(args, env);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
  }
  void Tool(const std::vector<std::string>& args) {
    const ProcessResult result = RunLevelTool(args, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
  }
  Json ReadJson(const std::string& name) { return Json::parse(*ReadBytes(dir / name)); }

  TempDir dir;
  TempDir home;
  TempDir tmp;
};

// Opened in Tiled, each example is the map to-tmx writes, its tile set's Wang sets and all;
// saved from Tiled, it is the example's level file and .LEV again.
TEST_F(TiledExtension, EveryExampleOpensAsItsMapAndSavesAsItsFiles) {
  for (const char* name : {"LEVEL1", "LEVEL2", "LEVEL3"}) {
    SCOPED_TRACE(name);
    const std::string raw = *ReadBytes(kExamples + name + ".RAW");
    WriteBytes(dir / "L.RAW", raw);
    TiledOk({"--export-map", "tmx", "L.RAW", "opened.tmx"});
    Tool({"from-tmx", "opened.tmx", "-o", "BACK.RAW"});
    EXPECT_EQ(ReadBytes(dir / "BACK.RAW"), raw);

    TiledOk({"--export-map", "json", "L.RAW", "opened.json"});
    Tool({"to-tmx", "L.RAW", "-o", "ours.tmx"});
    TiledOk({"--export-map", "json", "ours.tmx", "ours.json"});
    const Json opened = ReadJson("opened.json");
    const Json ours = ReadJson("ours.json");
    EXPECT_EQ(opened["layers"], ours["layers"]);  // the cells, and the starts as tile objects
    ASSERT_EQ(opened["tilesets"].size(), 1u);
    EXPECT_EQ(opened["tilesets"][0]["wangsets"], ours["tilesets"][0]["wangsets"]);
    EXPECT_EQ(opened["tilesets"][0]["wangsets"].size(), 2u);
    // The picture is the extension's own, which outlives the call's private folder.
    const std::filesystem::path picture =
        std::filesystem::path(dir.path()) / opened["tilesets"][0]["image"].get<std::string>();
    EXPECT_EQ(picture.filename(), "tavro-tiles.png");
    EXPECT_EQ(ReadBytes(picture), ReadBytes(dir / "ours-tiles.png"));

    TiledOk({"--export-map", "tavro", "opened.tmx", "SAVED.RAW"});
    EXPECT_EQ(ReadBytes(dir / "SAVED.RAW"), raw);
    EXPECT_EQ(ReadBytes(dir / "SAVED.LEV"), ReadBytes(kExamples + name + ".LEV"));
  }
  // The calls went through the folder kept in the runtime folder.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(home.path()) / "tavro-tiled"));
}

// A level whose name starts with '-' is still a file to the tool, never an option.
TEST_F(TiledExtension, ANameThatLooksLikeAnOptionIsAFile) {
  const std::string raw = *ReadBytes(kExamples + "LEVEL1.RAW");
  WriteBytes(dir / "-o.RAW", raw);
  TiledOk({"--export-map", "tmx", "--", "-o.RAW", "opened.tmx"});
  TiledOk({"--export-map", "tavro", "--", "opened.tmx", "--export.RAW"});
  EXPECT_EQ(ReadBytes(dir / "--export.RAW"), raw);
  EXPECT_EQ(ReadBytes(dir / "--export.LEV"), ReadBytes(kExamples + "LEVEL1.LEV"));
}

// Without a runtime folder, each call makes a private folder of its own and removes it.
TEST_F(TiledExtension, WithoutARuntimeFolderEachCallHasAFolderOfItsOwn) {
  const std::string raw = *ReadBytes(kExamples + "LEVEL2.RAW");
  WriteBytes(dir / "L.RAW", raw);
  const std::map<std::string, std::optional<std::string>> no_runtime = {
      {"XDG_RUNTIME_DIR", std::nullopt}};
  TiledOk({"--export-map", "tmx", "L.RAW", "opened.tmx"}, no_runtime);
  TiledOk({"--export-map", "tavro", "opened.tmx", "SAVED.RAW"}, no_runtime);
  EXPECT_EQ(ReadBytes(dir / "SAVED.RAW"), raw);
  EXPECT_EQ(ReadBytes(dir / "SAVED.LEV"), ReadBytes(kExamples + "LEVEL2.LEV"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(home.path()) / "tavro-tiled"));
}

// A map that holds no level is refused with tavro-level's reason, and the level and .LEV
// already there are left as they were.
TEST_F(TiledExtension, AMapThatHoldsNoLevelIsRefusedAndNothingIsWritten) {
  WriteBytes(dir / "L.RAW", *ReadBytes(kExamples + "LEVEL1.RAW"));
  Tool({"to-json", "L.RAW", "-o", "good.json"});
  const Json good = ReadJson("good.json");
  struct Case {
    const char* what;
    void (*spoil)(Json&);
    const char* reason;
  };
  const Case cases[] = {
      {"a code with no tile", [](Json& m) { m["layers"][0]["data"][21] = 25; },
       "the tile on cell 2,2 (number 25) is not one of the level's 23 tiles"},
      {"a layer of the wrong size",
       [](Json& m) {
         m["width"] = 21;
         m["layers"][0]["width"] = 21;
         for (int row = 0; row < 22; ++row) {
           Json& data = m["layers"][0]["data"];
           data.insert(data.begin() + row * 21 + 20, 0);
         }
       },
       "the map is 21 x 22 tiles; a level is 20 x 22"},
      {"a missing marker", [](Json& m) { m["layers"][1]["objects"].erase(0); },
       "the layer \"starts\" has no mok"},
  };
  WriteBytes(dir / "OLD.RAW", "old level");
  WriteBytes(dir / "OLD.LEV", "old source");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json map = good;
    c.spoil(map);
    WriteBytes(dir / "bad.json", map.dump());
    for (const char* out : {"NEW.RAW", "OLD.RAW"}) {
      const ProcessResult result = Tiled({"--export-map", "tavro", "bad.json", out});
      EXPECT_NE(result.status, 0);
      EXPECT_NE(result.err.find(std::string("tavro-level: ") + out + ": " + c.reason),
                std::string::npos)
          << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "NEW.RAW")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "NEW.LEV")));
    EXPECT_EQ(ReadBytes(dir / "OLD.RAW"), "old level");
    EXPECT_EQ(ReadBytes(dir / "OLD.LEV"), "old source");
  }
  // A level that no map can hold is refused on the way in, with the tool's reason.
  WriteBytes(dir / "DRAFT.RAW", *ReadBytes(kExamples + "DRAFT.RAW"));
  const ProcessResult draft = Tiled({"--export-map", "tmx", "DRAFT.RAW", "draft.tmx"});
  EXPECT_NE(draft.status, 0);
  EXPECT_NE(draft.err.find("cell 7,4 holds code 200, which has no tile"), std::string::npos)
      << draft.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "draft.tmx"));
}

// Where tavro-level cannot be run, Tiled says so in one line naming where it looked, and
// writes nothing; TAVRO_LEVEL names the tool where PATH does not hold it.
TEST_F(TiledExtension, WithoutTheToolTiledSaysWhereItLooked) {
  WriteBytes(dir / "L.RAW", *ReadBytes(kExamples + "LEVEL1.RAW"));
  TiledOk({"--export-map", "tmx", "L.RAW", "L.tmx"});
  const std::string missing = dir / "no-such-tool";
  const std::string crashing = dir / "crashing-tool";
  WriteBytes(crashing, "#!/bin/sh\nkill -SEGV $$\n");
  std::filesystem::permissions(crashing, std::filesystem::perms::owner_all);
  const std::pair<std::map<std::string, std::optional<std::string>>, std::string> cases[] = {
      {{{"PATH", "/usr/bin:/bin"}},
       "tavro-level is not on PATH; install it, or set TAVRO_LEVEL to its path"},
      {{{"TAVRO_LEVEL", missing}},
       "TAVRO_LEVEL names " + missing +
           ", which cannot be run; set it to tavro-level's path, or unset it to use PATH"},
      {{{"TAVRO_LEVEL", crashing}},
       crashing + " did not run to its end: it crashed, or cannot be started"},
  };
  for (const auto& [env, line] : cases) {
    SCOPED_TRACE(line);
    const ProcessResult save = Tiled({"--export-map", "tavro", "L.tmx", "OUT.RAW"}, env);
    EXPECT_NE(save.status, 0);
    EXPECT_NE(save.err.find(line + "\n"), std::string::npos) << save.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.RAW"));
    const ProcessResult open = Tiled({"--export-map", "tmx", "L.RAW", "OUT.tmx"}, env);
    EXPECT_NE(open.status, 0);
    EXPECT_NE(open.err.find(line + "\n"), std::string::npos) << open.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.tmx"));
  }
  const ProcessResult named =
      Tiled({"--export-map", "tavro", "L.tmx", "OUT.RAW"},
            {{"PATH", "/usr/bin:/bin"}, {"TAVRO_LEVEL", TAVRO_LEVEL_BINARY}});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadBytes(dir / "OUT.RAW"), ReadBytes(dir / "L.RAW"));
}

}  // namespace
}  // namespace tavro

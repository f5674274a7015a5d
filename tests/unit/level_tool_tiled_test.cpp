// tavro-level's maps in the real Tiled, run headless: Tiled reads what we write and writes what
// we read. Skipped where Tiled is not installed (./test.sh installs it).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/host_files.h"
#include "support/level_text.h"
#include "support/level_tool_process.h"

namespace tavro {
namespace {

using Json = nlohmann::json;
using testing::ProcessOptions;
using testing::ReadBytes;
using testing::ReadLevelText;
using testing::RunLevelTool;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

const std::string kData = TAVRO_TEST_DATA_DIR;
const std::string kTiled = TAVRO_TILED;

class LevelToolTiled : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kTiled.empty()) GTEST_SKIP() << "Tiled is not installed";
  }

  // tiled --export-map FROM TO, in `dir`, headless and with its settings kept in `home`.
  void ExportMap(const std::string& from, const std::string& to) {
    ProcessOptions options;
    options.cwd = dir.path();
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    options.env["HOME"] = home.path();
    options.env["XDG_CONFIG_HOME"] = home.path();
    options.env["XDG_RUNTIME_DIR"] = home.path();
    const auto result = RunProcess({kTiled, "--export-map", from, to}, options);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
  }

  void Tool(const std::vector<std::string>& args) {
    const auto result = RunLevelTool(args, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
  }

  Json ReadJson(const std::string& name) { return Json::parse(*ReadBytes(dir / name)); }

  TempDir dir;
  TempDir home;
};

std::vector<std::string> Levels() {
  std::string every_code(450, '\0');
  for (int i = 0; i < 440; ++i) every_code[i] = static_cast<char>(i % 24);
  const char starts[] = {0, 12, 24, 36, 48, 60, 72, (char)228, (char)240, (char)252};
  std::copy(std::begin(starts), std::end(starts), every_code.begin() + 440);
  return {ReadLevelText(kData + "/tool/maze.level").raw, every_code};
}

const Json& Layer(const Json& map, const std::string& type) {
  for (const Json& layer : map["layers"])
    if (layer["type"] == type) return layer;
  throw std::runtime_error("no " + type);
}

TEST_F(LevelToolTiled, OurTmxExportedByTiledToJsonMatchesOurJson) {
  for (const std::string& raw : Levels()) {
    WriteBytes(dir / "L.RAW", raw);
    Tool({"to-tmx", "L.RAW", "-o", "ours.tmx"});
    Tool({"to-json", "L.RAW", "-o", "ours.json"});
    ExportMap("ours.tmx", "tiled.json");
    const Json tiled = ReadJson("tiled.json");
    const Json ours = ReadJson("ours.json");
    for (const char* key :
         {"orientation", "width", "height", "tilewidth", "tileheight", "infinite"})
      EXPECT_EQ(tiled[key], ours[key]) << key;
    ASSERT_EQ(tiled["layers"].size(), 2u);
    EXPECT_EQ(Layer(tiled, "tilelayer")["data"], Layer(ours, "tilelayer")["data"]);
    EXPECT_EQ(Layer(tiled, "tilelayer")["data"].size(), 440u);
    const Json& tiled_objects = Layer(tiled, "objectgroup")["objects"];
    const Json& our_objects = Layer(ours, "objectgroup")["objects"];
    EXPECT_EQ(Layer(tiled, "objectgroup")["name"], "starts");
    ASSERT_EQ(tiled_objects.size(), 5u);
    ASSERT_EQ(our_objects.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
      for (const char* key : {"name", "point", "x", "y"})
        EXPECT_EQ(tiled_objects[i][key], our_objects[i][key]) << i << " " << key;
    ASSERT_EQ(tiled["tilesets"].size(), 1u);
    for (const char* key :
         {"firstgid", "tilecount", "columns", "image", "imagewidth", "imageheight"})
      EXPECT_EQ(tiled["tilesets"][0][key], ours["tilesets"][0][key]) << key;
  }
}

TEST_F(LevelToolTiled, MapsThatTiledWroteComeBackToTheSame450Bytes) {
  for (const std::string& raw : Levels()) {
    WriteBytes(dir / "L.RAW", raw);
    Tool({"to-tmx", "L.RAW", "-o", "ours.tmx"});
    Tool({"to-json", "L.RAW", "-o", "ours.json"});
    ExportMap("ours.tmx", "tiled.json");
    ExportMap("ours.json", "tiled.tmx");
    Tool({"from-json", "tiled.json", "-o", "FROM_JSON.RAW"});
    Tool({"from-tmx", "tiled.tmx", "-o", "FROM_TMX.RAW"});
    EXPECT_EQ(ReadBytes(dir / "FROM_JSON.RAW"), raw);
    EXPECT_EQ(ReadBytes(dir / "FROM_TMX.RAW"), raw);
  }
}

}  // namespace
}  // namespace tavro

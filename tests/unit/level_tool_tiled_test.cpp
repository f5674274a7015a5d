// tavro-level's maps in the real Tiled, run headless: Tiled reads what we write and writes what
// we read. Skipped where Tiled is not installed (./test.sh installs it).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "support/host_files.h"
#include "support/level_text.h"
#include "support/level_tool_process.h"
#include "support/png_file.h"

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

  // A program of Tiled's, in `dir`, headless.
  void RunTiled(const std::vector<std::string>& argv) {
    ProcessOptions options;
    options.cwd = dir.path();
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    options.env["HOME"] = home.path();
    options.env["XDG_CONFIG_HOME"] = home.path();
    options.env["XDG_RUNTIME_DIR"] = home.path();
    const auto result = RunProcess(argv, options);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
  }

  void ExportTileset(const std::string& from, const std::string& to) {
    RunTiled({kTiled, "--export-tileset", from, to});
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

// Maps that share one TSX tile set: Tiled reads the tile set with each tile's code and type
// and the black background, and the maps it writes come back to the same bytes.
TEST_F(LevelToolTiled, ASharedTileSetWithTheTilesCodesAndKinds) {
  const auto levels = Levels();
  WriteBytes(dir / "A.RAW", levels[0]);
  WriteBytes(dir / "B.RAW", levels[1]);
  std::filesystem::create_directories(dir / "maps");
  std::filesystem::create_directories(dir / "art");
  Tool({"to-tmx", "A.RAW", "B.RAW", "-o", "maps/", "--tileset", "art/tavro.tsx"});
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"A.RAW", "B.RAW", "art", "maps"}));
  EXPECT_TRUE(std::filesystem::exists(dir / "art/tavro.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "maps/A-tiles.png"));
  EXPECT_NE(
      ReadBytes(dir / "maps/A.tmx")->find("<tileset firstgid=\"1\" source=\"../art/tavro.tsx\""),
      std::string::npos);
  ExportTileset("art/tavro.tsx", "tileset.json");
  const Json tileset = ReadJson("tileset.json");
  EXPECT_EQ(tileset["backgroundcolor"], "#000000");
  EXPECT_EQ(tileset["image"], "art/tavro.png");  // Tiled makes it relative to its output
  ASSERT_EQ(tileset["tiles"].size(), 23u);
  const char* kinds[] = {"wall",        "wall",        "wall",        "wall",        "wall",
                         "wall",        "wall",        "wall",        "wall",        "wall",
                         "dot",         "wall end",    "wall end",    "wall end",    "wall end",
                         "power dot",   "double wall", "double wall", "double wall", "double wall",
                         "double wall", "double wall", "crossing"};
  for (int id = 0; id < 23; ++id) {
    const Json& tile = tileset["tiles"][id];
    EXPECT_EQ(tile["id"], id);
    EXPECT_EQ(tile["type"], kinds[id]) << id;
    ASSERT_EQ(tile["properties"].size(), 1u);
    EXPECT_EQ(tile["properties"][0]["name"], "code");
    EXPECT_EQ(tile["properties"][0]["value"], id + 1);
  }
  for (const char* name : {"A", "B"}) {
    ExportMap(std::string("maps/") + name + ".tmx", std::string(name) + ".json");
    Tool({"from-json", std::string(name) + ".json", "-o", std::string(name) + "2.RAW"});
    EXPECT_EQ(ReadBytes(dir / (std::string(name) + "2.RAW")),
              ReadBytes(dir / (std::string(name) + ".RAW")));
  }
  // The JSON maps refer to the same tile set, and the tile set of a single map has the same
  // tiles.
  Tool({"to-json", "A.RAW", "-o", "maps/A.json", "--tileset", "art/tavro.tsx"});
  EXPECT_EQ(ReadJson("maps/A.json")["tilesets"][0]["source"], "../art/tavro.tsx");
  Tool({"to-json", "A.RAW", "-o", "own.json"});
  EXPECT_EQ(ReadJson("own.json")["tilesets"][0]["tiles"], tileset["tiles"]);
  EXPECT_EQ(ReadJson("own.json")["tilesets"][0]["backgroundcolor"], "#000000");
}

// The world holds the maps side by side: Tiled's rasterizer draws it as the maps one by one.
TEST_F(LevelToolTiled, AWorldOfTheMapsSideBySide) {
  const auto levels = Levels();
  WriteBytes(dir / "A.RAW", levels[0]);
  WriteBytes(dir / "B.RAW", levels[1]);
  Tool({"to-tmx", "A.RAW", "B.RAW", "--world", "levels.world"});
  const std::string rasterizer =
      (std::filesystem::path(kTiled).parent_path() / "tmxrasterizer").string();
  RunTiled({rasterizer, "levels.world", "world.png"});
  RunTiled({rasterizer, "A.tmx", "A.png"});
  RunTiled({rasterizer, "B.tmx", "B.png"});
  const auto world = testing::ReadPng(dir / "world.png");
  const auto a = testing::ReadPng(dir / "A.png");
  const auto b = testing::ReadPng(dir / "B.png");
  ASSERT_TRUE(world && a && b);
  ASSERT_EQ(world->width, 160 + 8 + 160);
  ASSERT_EQ(world->height, 176);
  int differ = 0;
  for (int y = 0; y < 176; ++y) {
    for (int x = 0; x < 160; ++x) {
      differ += world->At(x, y) != a->At(x, y);
      differ += world->At(168 + x, y) != b->At(x, y);
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace tavro

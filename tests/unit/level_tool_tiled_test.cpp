// tavro-level's maps in the real Tiled, run headless: Tiled reads what we write and writes what
// we read. Skipped where Tiled is not installed (./test.sh installs it).

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <regex>
#include <sstream>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/png_file.h"
#include "support/tool_levels.h"
#include "support/wang_walls.h"
#include "tool/maps/layer_data.h"

namespace tavro {
namespace {

using Json = nlohmann::json;
using testing::Maze;
using testing::ProcessOptions;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::RunProcess;
using testing::TempDir;
using testing::WriteBytes;

const std::string kTiled = TAVRO_TILED;

class LevelToolTiled : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kTiled.empty()) GTEST_SKIP() << "Tiled is not installed";
  }

  // tiled --export-map FROM TO, in `dir`, headless and with its settings kept in `home`.
  void ExportMap(const std::string& from, const std::string& to) {
    RunTiled({kTiled, "--export-map", from, to});
  }
  void ExportTileset(const std::string& from, const std::string& to) {
    RunTiled({kTiled, "--export-tileset", from, to});
  }
  // A program of Tiled's (tiled, tmxrasterizer), in `dir`, headless.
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
  return {Maze(), every_code};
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
      for (const char* key : {"name", "point", "gid", "x", "y", "width", "height"})
        EXPECT_EQ(tiled_objects[i].value(key, Json()), our_objects[i].value(key, Json()))
            << i << " " << key;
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
  ASSERT_EQ(tileset["tiles"].size(), 28u);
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
  // The start markers' tiles, which have no code.
  for (int id = 23; id < 28; ++id) {
    EXPECT_EQ(tileset["tiles"][id]["id"], id);
    EXPECT_EQ(tileset["tiles"][id]["type"], "start marker");
    EXPECT_FALSE(tileset["tiles"][id].contains("properties")) << id;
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

// Tiled's own reading of the Wang sets, from a TSX and from the tile set inside a JSON map,
// gives every wall of the example levels its piece.
TEST_F(LevelToolTiled, TiledReadsTheWangSetsThatGiveEachWallItsPiece) {
  const std::string examples = std::string(TAVRO_SOURCE_DIR) + "/examples/";
  WriteBytes(dir / "L.RAW", *ReadBytes(examples + "LEVEL1.RAW"));
  Tool({"to-tmx", "L.RAW", "-o", "L.tmx", "--tileset", "tavro.tsx"});
  Tool({"to-json", "L.RAW", "-o", "own.json"});
  ExportTileset("tavro.tsx", "tileset.json");
  ExportMap("own.json", "own-by-tiled.json");
  for (const Json& tileset :
       {ReadJson("tileset.json"), ReadJson("own-by-tiled.json")["tilesets"][0]}) {
    std::vector<testing::WangSetTiles> sets;
    for (const Json& w : tileset.at("wangsets")) {
      EXPECT_EQ(w["type"], "edge");
      ASSERT_EQ(w["colors"].size(), 1u);
      testing::WangSetTiles set{w["name"], {}};
      for (const Json& t : w["wangtiles"]) set.tiles[t["tileid"]] = t["wangid"];
      sets.push_back(std::move(set));
    }
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].tiles.size() + sets[1].tiles.size(), 21u);  // every wall piece
    for (const char* level : {"LEVEL1", "LEVEL2", "LEVEL3"})
      for (const std::string& wrong :
           testing::WangMismatches(sets, *ReadBytes(examples + level + ".RAW")))
        ADD_FAILURE() << level << ": " << wrong;
  }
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

// The tile layer format of a map Tiled wrote, as "encoding/compression".
std::string FormatOfTmx(const std::string& text) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(text.c_str()));
  const pugi::xml_node data = doc.child("map").child("layer").child("data");
  return std::string(data.attribute("encoding").value()) + "/" +
         data.attribute("compression").value();
}
std::string FormatOfJson(const Json& map) {
  const Json& layer = Layer(map, "tilelayer");
  return layer.value("encoding", std::string("csv")) + "/" +
         layer.value("compression", std::string());
}

TEST_F(LevelToolTiled, EveryLayerFormatInBothFormatsComesBackThroughTiled) {
  using level_tool::LayerEncoding;
  for (const std::string& raw : Levels()) {
    WriteBytes(dir / "L.RAW", raw);
    for (const LayerEncoding e : {LayerEncoding::kCsv, LayerEncoding::kBase64, LayerEncoding::kZlib,
                                  LayerEncoding::kGzip, LayerEncoding::kZstd}) {
      const std::string name(level_tool::EncodingName(e));
      SCOPED_TRACE(name);
      const std::string format = e == LayerEncoding::kCsv
                                     ? "csv/"
                                     : "base64/" + std::string(level_tool::CompressionName(e));
      Tool({"to-tmx", "L.RAW", "-o", "ours.tmx", "--encoding", name});
      Tool({"to-json", "L.RAW", "-o", "ours.json", "--encoding=" + name});
      EXPECT_EQ(FormatOfTmx(*ReadBytes(dir / "ours.tmx")), format);
      EXPECT_EQ(FormatOfJson(ReadJson("ours.json")), format);
      // Tiled keeps the map's layer format when it writes the map in its other format.
      ExportMap("ours.tmx", "tiled.json");
      ExportMap("ours.json", "tiled.tmx");
      ExportMap("ours.tmx", "tiled.tmj");
      EXPECT_EQ(FormatOfJson(ReadJson("tiled.json")), format);
      EXPECT_EQ(FormatOfTmx(*ReadBytes(dir / "tiled.tmx")), format);
      Tool({"from-tmx", "ours.tmx", "-o", "OURS_TMX.RAW"});
      Tool({"from-json", "ours.json", "-o", "OURS_JSON.RAW"});
      Tool({"from-json", "tiled.json", "-o", "TILED_JSON.RAW"});
      Tool({"from-tmx", "tiled.tmx", "-o", "TILED_TMX.RAW"});
      Tool({"from-json", "tiled.tmj"});  // to tiled.RAW
      for (const char* back :
           {"OURS_TMX.RAW", "OURS_JSON.RAW", "TILED_JSON.RAW", "TILED_TMX.RAW", "tiled.RAW"})
        EXPECT_EQ(ReadBytes(dir / back), raw) << back;
    }
  }
}

// The map with its tile set moved to the file `tileset`, numbered from `first`, after an empty
// tile set numbered from 1.
std::string WithTilesetFile(const std::string& tmx, const std::string& tileset, int first) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(tmx.c_str()));
  pugi::xml_node map = doc.child("map");
  pugi::xml_node old = map.child("tileset");
  pugi::xml_node empty = map.insert_child_before("tileset", old);
  empty.append_attribute("firstgid") = 1;
  empty.append_attribute("name") = "notes";
  empty.append_attribute("tilewidth") = 8;
  empty.append_attribute("tileheight") = 8;
  empty.append_attribute("tilecount") = 0;
  empty.append_attribute("columns") = 0;
  pugi::xml_node moved = map.insert_child_after("tileset", empty);
  moved.append_attribute("firstgid") = first;
  moved.append_attribute("source") = tileset.c_str();
  map.remove_child(old);
  pugi::xml_node data = map.child("layer").child("data");
  std::stringstream in(data.text().get());
  std::string csv, gid;
  while (std::getline(in, gid, ','))
    csv += (csv.empty() ? "" : ",") +
           std::to_string(std::stoi(gid) == 0 ? 0 : std::stoi(gid) + first - 1);
  data.text().set(csv.c_str());
  std::ostringstream out;
  doc.save(out);
  return out.str();
}

TEST_F(LevelToolTiled, TileSetsInFilesOfTheirOwnOtherNumbersAndAnEmptyTileSet) {
  for (const std::string& raw : Levels()) {
    WriteBytes(dir / "L.RAW", raw);
    Tool({"to-tmx", "L.RAW", "-o", "ours.tmx"});
    std::filesystem::create_directory(dir / "sets");
    WriteBytes(dir / "sets/tavro.tsx",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<tileset version=\"1.8\" name=\"tavro\" tilewidth=\"8\" tileheight=\"8\" "
               "tilecount=\"28\" columns=\"28\">\n"
               " <image source=\"../ours-tiles.png\" width=\"224\" height=\"8\"/>\n"
               "</tileset>\n");
    ExportTileset("sets/tavro.tsx", "sets/tavro.tsj");
    ASSERT_EQ(Json::parse(*ReadBytes(dir / "sets/tavro.tsj"))["tilecount"], 28);
    for (const std::string tileset : {"sets/tavro.tsx", "sets/tavro.tsj"}) {
      for (const int first : {2, 7}) {
        SCOPED_TRACE(tileset + " from " + std::to_string(first));
        WriteBytes(dir / "moved.tmx",
                   WithTilesetFile(*ReadBytes(dir / "ours.tmx"), tileset, first));
        ExportMap("moved.tmx", "tiled.json");
        ExportMap("moved.tmx", "tiled.tmx");
        const Json tiled = ReadJson("tiled.json");
        // Tiled numbers the sets afresh from 1, the empty one taking no number.
        ASSERT_EQ(tiled["tilesets"].size(), 2u);
        EXPECT_EQ(tiled["tilesets"][1]["source"], tileset);
        EXPECT_EQ(tiled["tilesets"][1]["firstgid"], 1);
        Tool({"from-tmx", "moved.tmx", "-o", "MOVED.RAW"});
        Tool({"from-json", "tiled.json", "-o", "TILED_JSON.RAW"});
        Tool({"from-tmx", "tiled.tmx", "-o", "TILED_TMX.RAW"});
        for (const char* back : {"MOVED.RAW", "TILED_JSON.RAW", "TILED_TMX.RAW"})
          EXPECT_EQ(ReadBytes(dir / back), raw) << back;
      }
    }
  }
}

// The text of the file, or of the gzip file it is, as the documentation directory keeps
// larger examples.
std::string ExampleText(const std::filesystem::path& file) {
  if (file.extension() != ".gz") return *ReadBytes(file);
  gzFile in = gzopen(file.c_str(), "rb");
  std::string text;
  char buffer[4096];
  for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  gzclose(in);
  return text;
}

// Every example map of Tiled's package is refused for its size, tile size or orientation,
// never for its tile layers; and each of those layers decodes to its number of tiles.
TEST_F(LevelToolTiled, TiledsExampleMapsAreRefusedForTheirShapeNeverTheirLayers) {
  const std::filesystem::path examples = "/usr/share/doc/tiled/examples";
  if (!std::filesystem::is_directory(examples)) GTEST_SKIP() << "no examples in " << examples;
  const std::regex shape(
      "tavro-level: [^ ]+: (the map is [0-9]+ x [0-9]+ tiles; a level is 20 x 22|the map is "
      "[a-z]+, not orthogonal|the map's tiles are [0-9]+ x [0-9]+ pixels; a level's are 8 x "
      "8)\n");
  int maps = 0, layers = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(examples)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".tmx") && !name.ends_with(".tmx.gz")) continue;
    SCOPED_TRACE(entry.path().string());
    const std::string text = ExampleText(entry.path());
    WriteBytes(dir / "example.tmx", text);
    const auto result = RunLevelTool({"from-tmx", "example.tmx"}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(std::regex_match(result.err, shape)) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "example.RAW"));
    ++maps;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    for (const pugi::xpath_node& node : doc.select_nodes("//layer")) {
      const pugi::xml_node layer = node.node();
      const pugi::xml_node data = layer.child("data");
      if (std::string_view(data.attribute("encoding").value()) != "base64") continue;
      const auto encoding =
          level_tool::Base64WithCompression(data.attribute("compression").value());
      ASSERT_TRUE(encoding.has_value());
      // An infinite map keeps a layer in chunks, each with data and a size of its own.
      std::vector<std::pair<pugi::xml_node, pugi::xml_node>> pieces;  // data, sized
      for (const pugi::xml_node chunk : data.children("chunk")) pieces.emplace_back(chunk, chunk);
      if (pieces.empty()) pieces.emplace_back(data, layer);
      for (const auto& [piece, sized] : pieces)
        EXPECT_EQ(level_tool::DecodeLayer(piece.text().get(), *encoding, "layer").size(),
                  sized.attribute("width").as_uint() * sized.attribute("height").as_uint());
      ++layers;
    }
  }
  EXPECT_GT(maps, 10);
  EXPECT_GT(layers, 10);
}

// With --columns the world's maps lie row by row in natural order, a tile apart: Tiled's
// rasterizer draws each map where the world says.
TEST_F(LevelToolTiled, AWorldOfMapsInAGrid) {
  const auto levels = Levels();
  WriteBytes(dir / "L10.RAW", levels[0]);
  WriteBytes(dir / "L2.RAW", levels[1]);
  WriteBytes(dir / "L1.RAW", testing::LevelFixture("check/clean.level"));
  Tool({"to-tmx", "L10.RAW", "L2.RAW", "L1.RAW", "--world", "levels.world", "--columns", "2"});
  const Json world = ReadJson("levels.world");
  ASSERT_EQ(world["maps"].size(), 3u);
  const std::vector<std::tuple<std::string, int, int>> expected = {
      {"L1.tmx", 0, 0}, {"L2.tmx", 168, 0}, {"L10.tmx", 0, 184}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(world["maps"][i]["fileName"], std::get<0>(expected[i])) << i;
    EXPECT_EQ(world["maps"][i]["x"], std::get<1>(expected[i])) << i;
    EXPECT_EQ(world["maps"][i]["y"], std::get<2>(expected[i])) << i;
  }
  const std::string rasterizer =
      (std::filesystem::path(kTiled).parent_path() / "tmxrasterizer").string();
  RunTiled({rasterizer, "levels.world", "world.png"});
  const auto picture = testing::ReadPng(dir / "world.png");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 160 + 8 + 160);
  ASSERT_EQ(picture->height, 176 + 8 + 176);
  for (const auto& [map, left, top] : expected) {
    RunTiled({rasterizer, map, "one.png"});
    const auto one = testing::ReadPng(dir / "one.png");
    ASSERT_TRUE(one);
    int differ = 0;
    for (int y = 0; y < 176; ++y)
      for (int x = 0; x < 160; ++x) differ += picture->At(left + x, top + y) != one->At(x, y);
    EXPECT_EQ(differ, 0) << map;
  }
  const auto alone = RunLevelTool({"to-tmx", "L1.RAW", "--columns", "2"}, dir.path());
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("to-tmx: --columns lays out --world's maps"), std::string::npos)
      << alone.err;
}

// Each start shows in Tiled as the editor shows it: tmxrasterizer's picture of the map is
// render's picture of the grid, marker sprites in their own colours included, wherever it
// draws anything.
TEST_F(LevelToolTiled, StartsShowInTiledAsTheEditorShowsThem) {
  WriteBytes(dir / "L.RAW", Maze());
  Tool({"to-tmx", "L.RAW"});
  Tool({"render", "L.RAW"});
  const std::string rasterizer =
      (std::filesystem::path(kTiled).parent_path() / "tmxrasterizer").string();
  RunTiled({rasterizer, "L.tmx", "tiled.png"});
  const auto tiled = testing::ReadPng(dir / "tiled.png");
  const auto render = testing::ReadPng(dir / "L.png");
  ASSERT_TRUE(tiled && render);
  ASSERT_EQ(tiled->width, 160);
  ASSERT_EQ(tiled->height, 176);
  int differ = 0, drawn = 0;
  for (int y = 0; y < 176; ++y)
    for (int x = 0; x < 160; ++x) {
      if ((tiled->At(x, y) & 0xFF) == 0) continue;  // nothing drawn: an empty cell
      ++drawn;
      differ += tiled->At(x, y) != render->At(8 + x, 8 + y);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(drawn, 2000);  // the walls, dots and sprites; the tile set is clear where black
  // The Mok, white, on cell 10,18, and ghost a on 9,14 in its colour: the sprite's top left.
  EXPECT_EQ(tiled->At(72, 136), render->At(80, 144));
  EXPECT_EQ(tiled->At(64, 104), render->At(72, 112));
  EXPECT_NE(tiled->At(72, 136), tiled->At(64, 104));
}

}  // namespace
}  // namespace tavro

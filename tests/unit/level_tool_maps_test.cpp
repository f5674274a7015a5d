// tavro-level's Tiled maps: what a map can hold of a level, what is refused on the way out and
// on the way back, and the readers of both formats.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "level/level.h"
#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/tool_levels.h"
#include "tool/common/tool_error.h"
#include "tool/maps/layer_data.h"
#include "tool/maps/tiled_json.h"
#include "tool/maps/tiled_map.h"
#include "tool/maps/tmx.h"

namespace tavro {
namespace {

using level_tool::LevelOfMap;
using level_tool::MapOfLevel;
using level_tool::ReadTiledJson;
using level_tool::ReadTiledJsonTileset;
using level_tool::ReadTmx;
using level_tool::TiledMap;
using level_tool::ToolError;
using level_tool::WriteTiledJson;
using level_tool::WriteTmx;
using testing::Maze;
using testing::ReadBytes;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

// Loads a raw level straight into the global model, which MapOfLevel takes its level from and
// LevelOfMap writes to: 440 cell codes first, then ten start bytes through the pointers in
// kStartBytes. raw must hold at least 450 bytes, as neither the copy nor the indexing checks its
// length.
void PutInModel(const std::string& raw) {
  std::copy(raw.begin(), raw.begin() + 440, Level.cells.begin());
  for (std::size_t i = 0; i < 10; ++i) *kStartBytes[i] = static_cast<std::uint8_t>(raw[440 + i]);
}

// The reverse of PutInModel, in the same byte order, so that comparing its result with a 450-byte
// string shows a change in a cell or in a start.
std::string FromModel() {
  std::string raw(Level.cells.begin(), Level.cells.end());
  for (std::uint8_t* b : kStartBytes) raw += static_cast<char>(*b);
  return raw;
}

// The message of the ToolError that f throws, or "" when it throws none.
std::string Refusal(const std::function<void()>& f) {
  // Only ToolError counts as a refusal. Another exception passes through and fails the calling
  // test instead of being taken for a message.
  try {
    f();
  } catch (const ToolError& e) {
    return e.what();
  }
  return "";
}

// Levels a map holds exactly, as the round trips must give them back.
std::vector<std::pair<std::string, std::string>> RepresentableLevels() {
  // All cells hold code 11 and all five starts are at 0,0, so the markers lie on top of each other
  // in the first cell and must still come back one by one.
  std::string new_level(440, '\x0B');
  new_level += std::string(10, '\0');
  // 252 is 21 * 12, so the starts are on column 22. The map is only 20 columns wide, which puts
  // these markers to the right of its tiles, and they must survive there.
  std::string far(450, '\0');
  for (int i = 0; i < 10; ++i) far[440 + i] = static_cast<char>(252);  // column and row 22
  // i % 24 runs through the codes 0..23, which are all that a map can hold, about eighteen times
  // over the 440 cells.
  std::string every_code(450, '\0');
  for (int i = 0; i < 440; ++i) every_code[i] = static_cast<char>(i % 24);
  // Five x,y pairs, the Mok's first and then the ghosts', all multiples of 12 and all different,
  // so that two swapped bytes would show. The casts are needed because values above 127 in braces
  // would be a narrowing error where char is signed.
  const char starts[] = {0, 12, 24, 36, 48, 60, 72, (char)228, (char)240, (char)252};
  std::copy(std::begin(starts), std::end(starts), every_code.begin() + 440);
  return {{"maze", Maze()}, {"new", new_level}, {"far", far}, {"every code", every_code}};
}

// Goes through the tool's own commands and files, not the functions, so it also covers the reading
// and writing of the 450-byte file. The map is the only thing that passes from the first call to
// the second.
TEST(LevelToolMaps, RoundTripsGiveTheSame450Bytes) {
  for (const auto& [name, raw] : RepresentableLevels()) {
    for (const std::string format : {"tmx", "json"}) {
      SCOPED_TRACE(name + ", " + format);
      TempDir dir;
      WriteBytes(dir / "L.RAW", raw);
      auto result = RunLevelTool({"to-" + format, "L.RAW", "-o", "map." + format}, dir.path());
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      result = RunLevelTool({"from-" + format, "map." + format, "-o", "BACK.RAW"}, dir.path());
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(ReadBytes(dir / "BACK.RAW"), raw);
    }
  }
}

// Each case spoils one byte of a good maze, so the refusal can only come from that byte.
TEST(LevelToolMaps, LevelsAMapCannotHoldAreRefusedAndNothingIsWritten) {
  struct Case {
    std::function<void(std::string&)> change;
    std::string err;
  };
  // Cells are stored column by column, 22 to a column: index 1 * 22 + 3 is column 2, row 4, and
  // 439 = 19 * 22 + 21 is column 20, row 22. After them come the starts: byte 440 is the Mok's x
  // and byte 449 is ghost d's y. The casts to char keep 255 as one byte.
  const Case cases[] = {
      {[](std::string& r) { r[1 * 22 + 3] = 24; },
       "L.RAW: cell 2,4 holds code 24, which has no tile; a map holds only codes 0..23"},
      {[](std::string& r) { r[439] = static_cast<char>(255); },
       "L.RAW: cell 20,22 holds code 255, which has no tile; a map holds only codes 0..23"},
      {[](std::string& r) { r[440] = 13; },
       "L.RAW: the Mok's start 13,204 is not a multiple of 12; a map holds starts on cells only"},
      {[](std::string& r) { r[449] = static_cast<char>(255); },
       "L.RAW: ghost d's start 108,255 is not a multiple of 12; a map holds starts on cells only"},
  };
  for (const Case& c : cases) {
    for (const std::string format : {"tmx", "json"}) {
      TempDir dir;
      std::string raw = Maze();
      c.change(raw);
      WriteBytes(dir / "L.RAW", raw);
      // No -o is given, so the tool picks the output name itself. Comparing the whole directory
      // listing below catches a map or a tile picture left there under whatever name.
      const auto result = RunLevelTool({"to-" + format, "L.RAW"}, dir.path());
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err, "tavro-level: " + c.err + "\n");
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"L.RAW"});
    }
  }
}

// The map that to-tmx writes, with its starts in the older form: points in their cells'
// middles.
TiledMap WithPoints(TiledMap map) {
  // layers[1] is the object layer "starts". A tile object's x,y is its lower left corner, so the
  // middle of its 8 x 8 cell is 4 to the right and 4 up: the Mok at 72,144 becomes a point at
  // 76,140, still in column 10, row 18.
  for (auto& o : map.layers[1].objects) {
    o.point = true;
    o.x += 4;
    o.y -= 4;
    // With the number cleared, the object is a start only through its point flag. The case "not a
    // point" relies on this: it clears the flag and leaves an object that is neither.
    o.gid = 0;
    o.width = o.height = 0;
  }
  return map;
}

// One change to the map that to-tmx writes (its starts as points, the older form), and what
// from-tmx says of it; "" for changes that still give a level.
struct MapCase {
  // Names the case in the failure trace.
  std::string what;
  // Edits the map in place, after it was made from a good maze and before LevelOfMap sees it.
  std::function<void(TiledMap&)> change;
  // Compared as a whole with what LevelOfMap throws, so the wording and the numbers in it count
  // too.
  std::string refusal;
};

// The map's gids run row by row, 20 to a row, unlike the raw level's columns: gids[20 + 4] is
// column 5, row 2, and gids[439] is column 20, row 22. Tile numbers carry their flip and rotation
// flags in the top bits, which is why those cases set a bit with |= and leave the number below it
// alone.
std::vector<MapCase> MapCases() {
  // The return type must be auto&, or the cases would change a copy of the objects. The lambdas
  // that use this helper capture it by value because they are called after this function has
  // returned, when a reference to it would dangle.
  auto objects = [](TiledMap& m) -> auto& { return m.layers[1].objects; };
  return {
      {"orientation", [](TiledMap& m) { m.orientation = "isometric"; },
       "the map is isometric, not orthogonal"},
      {"infinite", [](TiledMap& m) { m.infinite = true; },
       "the map is infinite; a level is 20 x 22 tiles"},
      {"width", [](TiledMap& m) { m.width = 21; }, "the map is 21 x 22 tiles; a level is 20 x 22"},
      {"tile size", [](TiledMap& m) { m.tile_height = 16; },
       "the map's tiles are 8 x 16 pixels; a level's are 8 x 8"},
      {"image layer",
       [](TiledMap& m) { m.layers.push_back(level_tool::NewLayer("imagelayer", "sky")); },
       "the map has a layer \"sky\" of type \"imagelayer\"; a level has one tile layer and the "
       "object layer \"starts\""},
      {"other object layer",
       [](TiledMap& m) { m.layers.push_back(level_tool::NewLayer("objectgroup", "notes")); },
       "the map has an object layer \"notes\"; a level has only the object layer \"starts\""},
      {"second tile layer", [](TiledMap& m) { m.layers.push_back(m.layers[0]); },
       "the map has more than one tile layer"},
      {"no tile layer", [](TiledMap& m) { m.layers.erase(m.layers.begin()); },
       "the map has no tile layer"},
      {"no starts", [](TiledMap& m) { m.layers.pop_back(); },
       "the map has no object layer \"starts\""},
      {"two tile sets", [](TiledMap& m) { m.tilesets.push_back(m.tilesets[0]); },
       "the map has 2 tile sets with tiles; a level has one, of the 23 tiles"},
      {"an extra empty tile set",
       [](TiledMap& m) {
         // Only sets that hold tiles are counted, so a second one with none does no harm, even
         // though its first number 24 falls inside the first set's range 1..28.
         m.tilesets.push_back(m.tilesets[0]);
         m.tilesets[1].first_gid = 24;
         m.tilesets[1].tile_count = 0;
       },
       ""},
      {"only an empty tile set", [](TiledMap& m) { m.tilesets[0].tile_count = 0; },
       "the map has 0 tile sets with tiles; a level has one, of the 23 tiles"},
      {"a tile set numbered from 0", [](TiledMap& m) { m.tilesets[0].first_gid = 0; },
       "the map's tile set starts at number 0; tile numbers start at 1"},
      {"tile count", [](TiledMap& m) { m.tilesets[0].tile_count = 24; },
       "the map's tile set has 24 tiles; a level's has 28, or 23 without the start markers"},
      {"the older tile set without the markers", [](TiledMap& m) { m.tilesets[0].tile_count = 23; },
       ""},
      {"a marker's tile in the tile layer", [](TiledMap& m) { m.layers[0].gids[0] = 24; },
       "the tile on cell 1,1 (number 24) is not one of the level's 23 tiles"},
      {"tile set in a file of its own", [](TiledMap& m) { m.tilesets[0].tile_count.reset(); }, ""},
      {"layer shape",
       [](TiledMap& m) {
         // 22 x 20 is still 440 tiles, so a check of the count alone would let this layer through
         // with its rows cut in the wrong places.
         m.layers[0].width = 22;
         m.layers[0].height = 20;
       },
       "the tile layer \"level\" is 22 x 20 tiles; a level's is 20 x 22"},
      {"layer short", [](TiledMap& m) { m.layers[0].gids.pop_back(); },
       "the tile layer \"level\" holds 439 tiles; a level's holds 20 x 22 = 440"},
      {"layer long", [](TiledMap& m) { m.layers[0].gids.push_back(1); },
       "the tile layer \"level\" holds 441 tiles; a level's holds 20 x 22 = 440"},
      {"tile beyond the set", [](TiledMap& m) { m.layers[0].gids[20 + 4] = 24; },
       "the tile on cell 5,2 (number 24) is not one of the level's 23 tiles"},
      {"flipped tile", [](TiledMap& m) { m.layers[0].gids[0] |= 0x80000000u; },
       "the tile on cell 1,1 is flipped or rotated; level tiles cannot be"},
      {"rotated tile", [](TiledMap& m) { m.layers[0].gids[439] |= 0x20000000u; },
       "the tile on cell 20,22 is flipped or rotated; level tiles cannot be"},
      {"tile set numbered from 5",
       [](TiledMap& m) {
         // What counts is a number's distance from the set's first number: gid 5 in a set starting
         // at 1 and gid 9 in one starting at 5 are the same tile. The starts are points here and
         // carry no numbers to shift.
         m.tilesets[0].first_gid = 5;
         // Number 0 means an empty cell whatever the set's first number is, so it must stay 0.
         for (auto& gid : m.layers[0].gids)
           if (gid != 0) gid += 4;
       },
       ""},
      {"tile below the set's first number", [](TiledMap& m) { m.tilesets[0].first_gid = 2; },
       "the tile on cell 1,2 (number 1) is not one of the level's 23 tiles"},
      {"missing marker", [=](TiledMap& m) { objects(m).pop_back(); },
       "the layer \"starts\" has no ghost_d"},
      {"marker twice", [=](TiledMap& m) { objects(m).push_back(objects(m)[0]); },
       "the layer \"starts\" holds mok twice"},
      {"unknown object", [=](TiledMap& m) { objects(m)[2].name = "bonus"; },
       "the layer \"starts\" holds an object \"bonus\"; it holds only mok, ghost_a, ghost_b, "
       "ghost_c and ghost_d"},
      {"not a point", [=](TiledMap& m) { objects(m)[1].point = false; },
       "the object ghost_a is neither a point nor a tile"},
      {"left of the map", [=](TiledMap& m) { objects(m)[0].x = -0.5; },
       "the object mok lies on no cell that a start can name (columns 1..22, rows 1..22)"},
      {"right of column 22", [=](TiledMap& m) { objects(m)[0].x = 176; },
       "the object mok lies on no cell that a start can name (columns 1..22, rows 1..22)"},
      {"below the map", [=](TiledMap& m) { objects(m)[4].y = 176; },
       "the object ghost_d lies on no cell that a start can name (columns 1..22, rows 1..22)"},
      {"anywhere in the cell", [=](TiledMap& m) { objects(m)[0].x = 72; }, ""},
      {"on column 22", [=](TiledMap& m) { objects(m)[0].x = 175.9; }, ""},
  };
}

// Takes the cases one at a time on a fresh map, so that one change cannot hide another.
TEST(LevelToolMaps, MapsThatHoldNoLevelAreRefusedAndTheModelIsLeftAlone) {
  for (const MapCase& c : MapCases()) {
    SCOPED_TRACE(c.what);
    PutInModel(Maze());
    TiledMap map = WithPoints(MapOfLevel("tiles.png"));
    c.change(map);
    // The order matters: the map has to be made while the maze is in the model, and only then is
    // the model filled with 7s. A start byte of 7 is not a multiple of 12, so no level read from a
    // map could look like this filling.
    PutInModel(std::string(450, '\x07'));
    EXPECT_EQ(Refusal([&] { LevelOfMap(map); }), c.refusal);
    // A refused map must leave all 450 bytes as they were, so LevelOfMap may not store cells first
    // and find a bad start later. For an accepted map the model is meant to change, and only the
    // absence of a refusal is checked.
    if (!c.refusal.empty()) {
      EXPECT_EQ(FromModel(), std::string(450, '\x07'));
    }
  }
}

TEST(LevelToolMaps, APointStandsForTheCellItLiesIn) {
  PutInModel(Maze());
  TiledMap map = WithPoints(MapOfLevel("tiles.png"));
  auto& mok = map.layers[1].objects[0];
  // The byte is the whole part of x / 8, times 12: 7.99 gives 0, 8 gives 12, 75 gives 9 * 12 = 108
  // and 175.9 gives 21 * 12 = 252. 160 and 168 lie to the right of the 20 columns of tiles but
  // still name columns 21 and 22.
  const std::pair<double, std::uint8_t> cases[] = {{0, 0},     {7.99, 0},  {8, 12},     {75, 108},
                                                   {160, 240}, {168, 252}, {175.9, 252}};
  for (const auto& [x, byte] : cases) {
    // One number serves for both axes because starts reach 22 cells each way, although the map
    // itself is only 160 pixels wide.
    mok.x = x;
    mok.y = x;
    LevelOfMap(map);
    EXPECT_EQ(MokX, byte) << x;
    EXPECT_EQ(MokY, byte) << x;
  }
}

// Works on the text alone, without files or the model, so a difference here comes from a writer or
// a reader and not from LevelOfMap.
TEST(LevelToolMaps, BothFormatsReadBackWhatTheyWrite) {
  PutInModel(Maze());
  const TiledMap map = MapOfLevel("maze-tiles.png");
  for (const TiledMap& back : {ReadTmx(WriteTmx(map)), ReadTiledJson(WriteTiledJson(map))}) {
    EXPECT_EQ(back.orientation, "orthogonal");
    EXPECT_EQ(back.width, 20);
    EXPECT_EQ(back.height, 22);
    EXPECT_EQ(back.tile_width, 8);
    EXPECT_EQ(back.tile_height, 8);
    // The sizes are asserted, not just expected, because the lines after them index into these
    // lists.
    ASSERT_EQ(back.tilesets.size(), 1u);
    EXPECT_EQ(back.tilesets[0].first_gid, 1);
    EXPECT_EQ(back.tilesets[0].tile_count, 28);
    ASSERT_EQ(back.layers.size(), 2u);
    EXPECT_EQ(back.layers[0].gids, map.layers[0].gids);
    ASSERT_EQ(back.layers[1].objects.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(back.layers[1].objects[i].name, map.layers[1].objects[i].name);
      // A start must come back as a tile object with its number, place and size. LevelOfMap finds
      // the cell from all of these, so a lost height, say, could move the start.
      EXPECT_FALSE(back.layers[1].objects[i].point);
      EXPECT_EQ(back.layers[1].objects[i].gid, map.layers[1].objects[i].gid);
      EXPECT_EQ(back.layers[1].objects[i].x, map.layers[1].objects[i].x);
      EXPECT_EQ(back.layers[1].objects[i].y, map.layers[1].objects[i].y);
      EXPECT_EQ(back.layers[1].objects[i].width, 8);
      EXPECT_EQ(back.layers[1].objects[i].height, 8);
    }
  }
  // And the older form, points.
  const TiledMap points = WithPoints(map);
  for (const TiledMap& back : {ReadTmx(WriteTmx(points)), ReadTiledJson(WriteTiledJson(points))})
    for (std::size_t i = 0; i < 5; ++i) {
      // Both the flag and the number 0 have to survive, since together they tell a point from a
      // tile object.
      EXPECT_TRUE(back.layers[1].objects[i].point);
      EXPECT_EQ(back.layers[1].objects[i].gid, 0u);
      EXPECT_EQ(back.layers[1].objects[i].x, points.layers[1].objects[i].x);
    }
}

// Each start is its marker's tile, 24 to 28 after the 23 codes' tiles, drawn on its cell: a
// tile object grows up and right from its (x, y), and stands for the cell under its middle.
TEST(LevelToolMaps, AStartIsItsMarkersTileOnItsCell) {
  PutInModel(Maze());
  TiledMap map = MapOfLevel("tiles.png");
  auto& objects = map.layers[1].objects;
  ASSERT_EQ(objects.size(), 5u);
  // The set's numbers start at 1 and its first 23 tiles belong to the codes, so the markers begin
  // at 24: mok 24, ghost_a 25 and so on to ghost_d 28.
  for (std::uint32_t m = 0; m < 5; ++m) EXPECT_EQ(objects[m].gid, 24 + m);
  // The Mok of the maze is on cell 10,18.
  EXPECT_EQ(objects[0].x, 72);
  // y is the lower edge of row 18, 18 * 8 = 144, while x is the left edge of column 10, 9 * 8 =
  // 72.
  EXPECT_EQ(objects[0].y, 144);
  struct Case {
    double x, y, width, height;
    // These are the start bytes expected in the model. One axis out of range is enough for a
    // refusal, and the value given for the other is then not looked at.
    int byte_x, byte_y;  // -1: refused
  };
  // The middle is x + width / 2, y - height / 2. At 75,100 with 8 x 8 that is 79,96, so column 10
  // and row 13, bytes 108 and 144. At x = -4 the middle is exactly 0 and still inside; at 172 it
  // is 176 and outside. A size of 0 counts as 8 x 8: at 0,8 the bare point would be in row 2, but
  // row 1 is expected.
  const Case cases[] = {
      {0, 8, 8, 8, 0, 0},         {-4, 8, 8, 8, 0, 0},       {-4.5, 8, 8, 8, -1, 0},
      {168, 176, 8, 8, 252, 252}, {172, 176, 8, 8, -1, 252}, {0, 180.5, 8, 8, 0, -1},
      {0, 8, 0, 0, 0, 0},         {0, 24, 16, 16, 12, 24},   {75, 100, 8, 8, 108, 144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // The same map serves all cases, so each sets all four values and leaves nothing over from the
    // one before.
    objects[0].x = c.x;
    objects[0].y = c.y;
    objects[0].width = c.width;
    objects[0].height = c.height;
    const std::string refusal = Refusal([&] { LevelOfMap(map); });
    if (c.byte_x < 0 || c.byte_y < 0) {
      EXPECT_EQ(refusal,
                "the object mok lies on no cell that a start can name (columns 1..22, rows 1..22)");
      // After a refusal the model still holds the starts of an earlier case, so there are no bytes
      // to compare.
      continue;
    }
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(MokX, c.byte_x);
    EXPECT_EQ(MokY, c.byte_y);
  }
}

// Changes only the first match, so the caller must give enough of the surrounding text to hit the
// right one. A text that is not found fails the test; otherwise a change in the writer's layout
// would leave a case working on an unchanged map.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // Without this check, replace would throw std::out_of_range for npos and end the test before its
  // other cases ran.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(LevelToolMaps, TmxTextThatIsNoMapIsRefused) {
  PutInModel(Maze());
  const std::string tmx = WriteTmx(MapOfLevel("t.png"));
  // Most cases spoil one place in a good map. " height=\"22\" tilewidth" includes the next
  // attribute to pick the <map> element's height and not the layer's. Where only the encoding's
  // name changes, the data is still CSV, so the first thing that cannot be base64 is a comma.
  const std::pair<std::string, std::string> cases[] = {
      {"<map", "not XML: Start-end tags mismatch at byte 0"},
      {"<tileset/>", "not a TMX map: the root element is <tileset>, not <map>"},
      {Replaced(tmx, "width=\"20\"", "width=\"20x\""),
       "the <map> element's width is \"20x\", not a whole number"},
      {Replaced(tmx, " height=\"22\" tilewidth", " tilewidth"), "the <map> element has no height"},
      {Replaced(tmx, "encoding=\"csv\"", "encoding=\"base64\""),
       "the tile layer \"level\"'s base64 data holds the character \",\", which is not base64"},
      {Replaced(tmx, "encoding=\"csv\"", "encoding=\"base64\" compression=\"lzma\""),
       "the tile layer \"level\" is compressed with \"lzma\"; Tiled compresses with zlib, gzip "
       "or zstd"},
      {Replaced(tmx, "encoding=\"csv\"", "encoding=\"csv\" compression=\"zlib\""),
       "the tile layer \"level\" is stored as \"csv\" with \"zlib\"; Tiled's tile layer formats "
       "are CSV and base64"},
      {Replaced(tmx, "encoding=\"csv\"", "encoding=\"hex\""),
       "the tile layer \"level\" is stored as \"hex\"; Tiled's tile layer formats are CSV and "
       "base64"},
      {Replaced(tmx, " encoding=\"csv\"", ""),
       "the tile layer \"level\" is stored as XML <tile> elements; set the map's tile layer "
       "format to CSV or base64"},
      {Replaced(tmx, "5,2,2,", "5,x,2,"),
       "the tile layer \"level\"'s CSV data holds \"x\", not a tile number"},
      {Replaced(tmx, "5,2,2,", "5,-2,2,"),
       "the tile layer \"level\"'s CSV data holds \"-2\", not a tile number"},
      {Replaced(tmx, "x=\"72\"", "x=\"left\""),
       "the object \"mok\"'s x is \"left\", not a finite number"},
      {Replaced(tmx, "gid=\"24\"", "gid=\"mok\""),
       "the object \"mok\"'s gid is \"mok\", not a tile number"},
  };
  for (const auto& [text, refusal] : cases) {
    const std::string got = Refusal([&] { (void)ReadTmx(text); });
    // What follows the prefix is the XML parser's own wording, so it is not compared; the full
    // message in the table only shows what it may look like.
    if (refusal.starts_with("not XML"))
      EXPECT_TRUE(got.starts_with("not XML: ")) << got;
    else
      EXPECT_EQ(got, refusal);
  }
}

TEST(LevelToolMaps, JsonTextThatIsNoMapIsRefused) {
  PutInModel(Maze());
  const std::string json = WriteTiledJson(MapOfLevel("t.png"));
  // Several of the searched texts contain the writer's line breaks and indentation, to reach the
  // first tile number or the map's own width. The cases that add a key put it in front of "data",
  // so the layer claims a format that its list of numbers does not have.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"type\": \"map\",", "not JSON"},
      {"[1, 2]", "not a Tiled JSON map: the text is a list, not an object"},
      {Replaced(json, "\"type\": \"map\"", "\"type\": \"tileset\""),
       "not a Tiled JSON map: its \"type\" is \"tileset\", not \"map\""},
      {Replaced(json, "\"width\": 20,\n \"height\"", "\"width\": \"20\",\n \"height\""),
       "the map's \"width\" is the string \"20\", not a whole number"},
      {Replaced(json, "\"tilesets\"", "\"tile_sets\""), "the map has no \"tilesets\""},
      {Replaced(json, "\"data\": [", "\"encoding\": \"base64\", \"data\": ["),
       "the tile layer \"level\"'s \"data\" is a list; with the base64 format it is a string"},
      {Replaced(json, "\"data\": [", "\"compression\": \"zstd\", \"data\": ["),
       "the tile layer \"level\" is compressed with \"zstd\" but not stored as base64"},
      {Replaced(json, "\"data\": [",
                "\"encoding\": \"base64\", \"compression\": \"xz\", \"data\": ["),
       "the tile layer \"level\" is compressed with \"xz\"; Tiled compresses with zlib, gzip or "
       "zstd"},
      {Replaced(json, "\"data\": [", "\"encoding\": \"hex\", \"data\": ["),
       "the tile layer \"level\" is stored as \"hex\"; Tiled's tile layer formats are CSV and "
       "base64"},
      {Replaced(json, "\"data\": [\n    5,", "\"data\": [\n    5.5,"),
       "the tile layer \"level\" holds 5.5, not a tile number"},
      {Replaced(json, "\"data\": [\n    5,", "\"data\": [\n    -5,"),
       "the tile layer \"level\" holds -5, not a tile number"},
      {Replaced(json, "\"x\": 72", "\"x\": \"72\""),
       "the object \"mok\"'s \"x\" is the string \"72\", not a finite number"},
      {Replaced(json, "\"gid\": 24", "\"gid\": -24"),
       "the object \"mok\"'s gid is -24, not a tile number"},
  };
  for (const auto& [text, refusal] : cases) {
    const std::string got = Refusal([&] { (void)ReadTiledJson(text); });
    // Here "not JSON" stands for a prefix: the position and the parser's reason after it are left
    // open.
    if (refusal == "not JSON")
      EXPECT_TRUE(got.starts_with("not JSON: parse error at line ")) << got;
    else
      EXPECT_EQ(got, refusal);
  }
}

TEST(LevelToolMaps, JsonTextThatIsNoTilesetIsRefused) {
  // The three cases fail at successive steps: the text is no object, its type is a string but the
  // wrong one, and its type is no string at all.
  const std::pair<std::string, std::string> cases[] = {
      {"[1, 2]", "not a Tiled JSON tile set: the text is a list, not an object"},
      {"{\"type\": \"map\"}",
       "not a Tiled JSON tile set: its \"type\" is \"map\", not \"tileset\""},
      {"{\"type\": 5}", "the tile set's \"type\" is 5, not a string"},
  };
  for (const auto& [text, refusal] : cases)
    EXPECT_EQ(Refusal([&] { (void)ReadTiledJsonTileset(text); }), refusal) << text;
}

TEST(LevelToolMaps, FromMapRefusalsNameTheMapAndWriteNothing) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  // This call also writes the tile picture good-tiles.png, which is why that name is in the
  // expected listing below.
  ASSERT_EQ(RunLevelTool({"to-tmx", "L.RAW", "-o", "good.tmx"}, dir.path()).status, 0);
  const std::string good = *ReadBytes(dir / "good.tmx");
  WriteBytes(dir / "bad.tmx", Replaced(good, "width=\"20\"", "width=\"21\""));
  // A level that is already there, with contents no level has, so that overwriting or emptying it
  // would show.
  WriteBytes(dir / "OLD.RAW", "old");
  // A folder with a map's name exists but cannot be read as a file, and has to be told apart from
  // a missing one: error 5, not error 2.
  std::filesystem::create_directory(dir / "folder.tmx");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // good.json does not exist, yet its case expects the message about --export, so the arguments
  // are checked before the input is opened. The case with good.tmx as its own output must be
  // refused before writing, or the map would be lost.
  const Case cases[] = {
      {{"from-tmx", "bad.tmx", "-o", "OLD.RAW"},
       "tavro-level: bad.tmx: the map is 21 x 22 tiles; a level is 20 x 22\n"},
      {{"from-tmx", "missing.tmx"}, "tavro-level: missing.tmx: file not found (error 2)\n"},
      {{"from-tmx", "folder.tmx"}, "tavro-level: folder.tmx: access denied (error 5)\n"},
      {{"from-json", "good.tmx", "-o", "OLD.RAW"},
       "tavro-level: good.tmx: not JSON: parse error at line 1, column 1: syntax error while "
       "parsing value - invalid literal; last read: \"<\"\n"},
      {{"from-tmx", "good.tmx", "-o", "good.tmx"},
       "tavro-level: good.tmx: is the input file; give another name with -o\n"},
      {{"from-tmx", "bad.tmx", "-o", "OLD.RAW", "--export"},
       "tavro-level: bad.tmx: the map is 21 x 22 tiles; a level is 20 x 22\n"},
      {{"from-tmx", "good.tmx", "-o", "-", "--export"},
       "tavro-level: from-tmx: --export names NAME.LEV after the level file, which must then "
       "be NAME.RAW, not \"-\"\nTry 'tavro-level from-tmx --help'.\n"},
      {{"from-json", "good.json", "-o", "OLD.bin", "--export"},
       "tavro-level: from-json: --export names NAME.LEV after the level file, which must then "
       "be NAME.RAW, not \"OLD.bin\"\nTry 'tavro-level from-json --help'.\n"},
  };
  for (const Case& c : cases) {
    const auto result = RunLevelTool(c.args, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.err);
    // One listing holds for all cases, since none may add a file, a .LEV included. The names are
    // in byte order: capitals before small letters, and "good-tiles.png" before "good.tmx" because
    // '-' sorts before '.'.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"L.RAW", "OLD.RAW", "bad.tmx", "folder.tmx",
                                                       "good-tiles.png", "good.tmx"}));
    EXPECT_EQ(ReadBytes(dir / "OLD.RAW"), "old");
  }
}

// --export gives the level's source file in the same call, as export writes it.
TEST(LevelToolMaps, FromMapWithExportWritesTheSourceFileBesideTheLevel) {
  TempDir dir;
  WriteBytes(dir / "L.RAW", Maze());
  // Writes L.LEV, the reference that the files made by --export are compared with.
  ASSERT_EQ(RunLevelTool({"export", "L.RAW"}, dir.path()).status, 0);
  for (const char* format : {"tmx", "json"}) {
    SCOPED_TRACE(format);
    const std::string map = std::string("map.") + format;
    ASSERT_EQ(RunLevelTool({std::string("to-") + format, "L.RAW", "-o", map}, dir.path()).status,
              0);
    // The second name shows that the extension is accepted in small letters too, while the source
    // file's own extension stays in capitals: lower.raw gives lower.LEV.
    for (const char* out : {"OUT.RAW", "lower.raw"}) {
      const auto result =
          RunLevelTool({std::string("from-") + format, map, "-o", out, "--export"}, dir.path());
      ASSERT_EQ(result.status, 0) << result.err;
      // Cuts the four characters of ".RAW" or ".raw", so "OUT.RAW" becomes "OUT".
      const std::string stem = std::string(out).substr(0, std::string(out).size() - 4);
      EXPECT_EQ(ReadBytes(dir / out), Maze());
      // The reference came from a level named L.RAW, so equal bytes also mean that the level's
      // file name does not get into the source file.
      EXPECT_EQ(ReadBytes(dir / (stem + ".LEV")), ReadBytes(dir / "L.LEV"));
    }
  }
}

TEST(LevelToolMaps, EachLayerEncodingDecodesWhatItEncodes) {
  using level_tool::LayerEncoding;
  // Every byte value in every place of a word, the flip bits and the largest number included.
  std::vector<std::uint32_t> gids = {0, 1, 23, 0x80000001u, 0xFFFFFFFFu};
  // From the lowest byte up, the word is b, b, 255 - b, b: for b = 1 it is 0x01FE0101. The third
  // byte runs the other way, so bytes put back in the wrong order do not go unnoticed.
  for (std::uint32_t b = 0; b < 256; ++b) gids.push_back(b | b << 8 | (255 - b) << 16 | b << 24);
  for (const LayerEncoding e :
       {LayerEncoding::kBase64, LayerEncoding::kZlib, LayerEncoding::kGzip, LayerEncoding::kZstd}) {
    SCOPED_TRACE(std::string(level_tool::EncodingName(e)));
    // No words, one word, and all 261. Uncompressed, one word is 4 bytes and needs the padding
    // "==", while 261 words are 1044 bytes, which divide by 3 and need none.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, gids.size()}) {
      const std::vector<std::uint32_t> some(gids.begin(), gids.begin() + static_cast<long>(n));
      const std::string text = level_tool::EncodeLayer(some, e);
      EXPECT_EQ(text.find_first_not_of(
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                std::string::npos);
      EXPECT_EQ(level_tool::DecodeLayer(text, e, "layer"), some);
      // Blanks and line breaks inside the text, as an editor may wrap it, do not count.
      std::string wrapped;
      // A break before each seventh character falls inside base64's groups of four as well as
      // between them, so the decoder must drop blanks before it forms the groups.
      for (std::size_t i = 0; i < text.size(); ++i)
        wrapped += (i % 7 == 0 ? "\n  " : "") + text.substr(i, 1);
      EXPECT_EQ(level_tool::DecodeLayer(wrapped, e, "layer"), some);
    }
  }
  // Uncompressed, the words are little-endian: 1 is AQAAAA==.
  EXPECT_EQ(level_tool::EncodeLayer({1}, LayerEncoding::kBase64), "AQAAAA==");
  // The 8 bytes need one "=", and the second word begins in the middle of the second group, so
  // words and groups do not line up.
  EXPECT_EQ(level_tool::DecodeLayer("AQAAAAIAAAA=", LayerEncoding::kBase64, "layer"),
            (std::vector<std::uint32_t>{1, 2}));
}

}  // namespace
}  // namespace tavro

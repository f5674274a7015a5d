// The tile set's Wang sets, which let Tiled's terrain brush draw walls: each wall piece's sides
// are the arms its picture draws, and for every wall of the example levels the set gives the
// piece the level holds.

#include <gtest/gtest.h>

#include <filesystem>

#include "render/tile_patterns.h"
#include "support/host_files.h"
#include "support/wang_walls.h"
#include "tool/maps/tiled_map.h"

namespace tavro {
namespace {

using testing::WangId;
using testing::WangMismatches;
using testing::WangSetTiles;

std::vector<WangSetTiles> OurWangSets() {
  std::vector<WangSetTiles> sets;
  for (const level_tool::TiledWangSet& w : level_tool::LevelTileset("tavro.png").wang_sets) {
    WangSetTiles set{w.name, {}};
    for (const level_tool::TiledWangTile& t : w.tiles) set.tiles[t.id] = t.wang_id;
    sets.push_back(std::move(set));
  }
  return sets;
}

// What the examples lack: a box of double walls, and a cross of solid walls with its crossing
// and four ends.
std::string DoubleBoxAndCross() {
  std::string level(450, '\0');
  const auto put = [&](int x, int y, int code) {
    level[static_cast<std::size_t>((x - 1) * 22 + y - 1)] = static_cast<char>(code);
  };
  for (int x = 3; x <= 5; ++x) put(x, 2, 18), put(x, 5, 18);
  for (int y = 3; y <= 4; ++y) put(2, y, 17), put(6, y, 17);
  put(2, 2, 21), put(6, 2, 22), put(2, 5, 19), put(6, 5, 20);
  put(10, 8, 15), put(10, 9, 1), put(10, 10, 23), put(10, 11, 1), put(10, 12, 12);
  put(8, 10, 14), put(9, 10, 2), put(11, 10, 2), put(12, 10, 13);
  return level;
}

std::vector<std::string> ExampleLevels() {
  std::vector<std::string> levels = {DoubleBoxAndCross()};
  for (const char* name : {"LEVEL1", "LEVEL2", "LEVEL3", "DRAFT"})
    levels.push_back(
        testing::ReadBytes(std::string(TAVRO_SOURCE_DIR) + "/examples/" + name + ".RAW").value());
  return levels;
}

// An arm leaves the tile through the middle of a side: the edge's pixels are set and go on
// unchanged into the next row or column inward. A wall end's rounded tip is set at the edge
// too, but narrows there, so it is no arm.
bool DrawsArm(const Pattern& p, int side) {
  const auto pixel = [&](int along, int depth) {
    const int last = kPatternSize - 1;
    switch (side) {
      case 0: return p[depth][along] == '#';
      case 1: return p[along][last - depth] == '#';
      case 2: return p[last - depth][along] == '#';
      default: return p[along][depth] == '#';
    }
  };
  bool any = false;
  for (int along = 0; along < kPatternSize; ++along) {
    if (pixel(along, 0) != pixel(along, 1)) return false;
    any = any || pixel(along, 0);
  }
  return any;
}

TEST(LevelToolWang, EachPiecesSidesAreTheArmsItsPictureDraws) {
  std::map<int, int> sets_of_tile;
  for (const WangSetTiles& set : OurWangSets()) {
    for (const auto& [tile, id] : set.tiles) {
      ++sets_of_tile[tile];
      for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(id[2 * side + 1], 0) << set.name << " tile " << tile << ": a corner has a colour";
        EXPECT_EQ(id[2 * side] != 0, DrawsArm(kTilePatterns[tile], side))
            << set.name << " code " << tile + 1 << " side " << side;
      }
    }
  }
  // Every wall piece, and nothing else, is in one set.
  for (int code = 1; code <= kLastCode; ++code) {
    bool arm = false;
    for (int side = 0; side < 4; ++side) arm = arm || DrawsArm(kTilePatterns[code - 1], side);
    EXPECT_EQ(sets_of_tile[code - 1], arm ? 1 : 0) << "code " << code;
  }
}

TEST(LevelToolWang, TheSetsGiveEveryExampleWallThePieceItHolds) {
  for (const std::string& level : ExampleLevels())
    for (const std::string& wrong : WangMismatches(OurWangSets(), level)) ADD_FAILURE() << wrong;
}

// A slip in one tile's sides is seen on the example levels: every piece is in one of them.
TEST(LevelToolWang, AWrongSideOfAnyPieceIsFound) {
  const std::vector<std::string> levels = ExampleLevels();
  const std::vector<WangSetTiles> ours = OurWangSets();
  int planted = 0;
  for (std::size_t s = 0; s < ours.size(); ++s) {
    for (const auto& [tile, id] : ours[s].tiles) {
      bool used = false;
      for (const std::string& level : levels)
        used = used || level.substr(0, 440).find(static_cast<char>(tile + 1)) != std::string::npos;
      EXPECT_TRUE(used) << "no level holds code " << tile + 1;
      for (int side = 0; side < 4; ++side) {
        std::vector<WangSetTiles> sets = ours;
        WangId& wrong = sets[s].tiles[tile];
        wrong[2 * side] = wrong[2 * side] == 0 ? 1 : 0;
        std::size_t found = 0;
        for (const std::string& level : levels) found += WangMismatches(sets, level).size();
        EXPECT_GT(found, 0u) << sets[s].name << " code " << tile + 1 << " side " << side;
        ++planted;
      }
    }
  }
  EXPECT_GT(planted, 0);
}

}  // namespace
}  // namespace tavro

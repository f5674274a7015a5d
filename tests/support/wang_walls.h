#pragma once
// Holds a tile set's Wang sets against levels: for every wall cell of a level, the tile that a
// Wang set gives for the sides its neighbours join must be the piece the level holds. The Wang
// sets come from anywhere (what tavro-level builds, or what Tiled read of a tile set), given as
// each set's tiles: tile id (code - 1) to its eight colours in Tiled's order, the edges at 0,
// 2, 4, 6 (top, right, bottom, left).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavro::testing {

using WangId = std::array<int, 8>;
struct WangSetTiles {
  std::string name;
  std::map<int, WangId> tiles;
};

// What is wrong, one line a cell; empty when every wall cell holds the set's piece. `bytes` is
// a binary level file: 20 columns of 22 cells, stored column by column.
inline std::vector<std::string> WangMismatches(const std::vector<WangSetTiles>& sets,
                                               const std::string& bytes) {
  constexpr int kColumns = 20;
  constexpr int kRows = 22;
  const auto code_at = [&](int x, int y) -> int {
    if (x < 1 || x > kColumns || y < 1 || y > kRows) return 0;
    return static_cast<std::uint8_t>(bytes.at(static_cast<std::size_t>((x - 1) * kRows + y - 1)));
  };
  constexpr std::array<std::array<int, 2>, 4> kStep = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  std::vector<std::string> wrong;
  for (const WangSetTiles& set : sets) {
    const auto id_of = [&](int code) -> const WangId* {
      const auto found = set.tiles.find(code - 1);
      return found == set.tiles.end() ? nullptr : &found->second;
    };
    for (int x = 1; x <= kColumns; ++x) {
      for (int y = 1; y <= kRows; ++y) {
        const int code = code_at(x, y);
        const WangId* own = id_of(code);
        if (own == nullptr) continue;
        // Each side takes the colour of the neighbour's side that meets it.
        WangId wanted{};
        bool joined = false;
        for (std::size_t side = 0; side < 4; ++side) {
          const WangId* next = id_of(code_at(x + kStep[side][0], y + kStep[side][1]));
          if (next == nullptr) continue;
          wanted[2 * side] = (*next)[2 * ((side + 2) % 4)];
          joined = joined || wanted[2 * side] != 0;
        }
        const std::string cell = set.name + ": cell " + std::to_string(x) + "," +
                                 std::to_string(y) + " holds code " + std::to_string(code);
        if (!joined) {
          // A piece that joins nothing (a pillar): no edge set describes it, since Tiled keeps
          // no tile whose sides are all empty. It must then be alone for real: none of its
          // arms may meet a piece of the set.
          for (std::size_t side = 0; side < 4; ++side)
            if ((*own)[2 * side] != 0 && id_of(code_at(x + kStep[side][0], y + kStep[side][1])))
              wrong.push_back(cell + ", whose arm meets a piece that does not join it");
          continue;
        }
        std::vector<int> given;
        for (const auto& [tile, id] : set.tiles)
          if (id == wanted) given.push_back(tile + 1);
        if (given.size() != 1 || given.front() != code) {
          std::string codes;
          for (const int c : given) codes += " " + std::to_string(c);
          wrong.push_back(cell + "; the set gives" + (codes.empty() ? " nothing" : codes));
        }
      }
    }
  }
  return wrong;
}

}  // namespace tavro::testing

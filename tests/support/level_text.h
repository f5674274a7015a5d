#pragma once
// Levels written as text, for fixtures a reader can check at a glance:
//
//   # what the level shows
//   start mok 108,192        start bytes of mok, ghost_a .. ghost_d (0,0 when not given)
//   cell 7,4 200             a cell holding a code that has no character below
//   grid                     then 22 rows of 20 characters, one a cell:
//   ...                        _ 0   | 1   - 2   L 3   J 4   r 5   7 6   > 7   < 8
//   expect                     T 9   ^ 10  . 11  u 12  e 13  b 14  n 15  o 16  H 17
//   lines the test expects     = 18  K 19  Q 20  F 21  G 22  + 23
//
// Codes 1..10 are the solid walls (L, J, r, 7 the corners as drawn; > < T ^ the T-pieces,
// pointing the way of their middle branch), 12..15 the wall ends joining top, left, right and
// bottom, 17..22 the double walls (K Q F G the corners), 23 the crossing.

#include <string>
#include <vector>

namespace tavro::testing {

struct LevelText {
  std::string raw;                  // the 450 bytes of the binary level file
  std::vector<std::string> expect;  // the lines after "expect"
};

// Reads a level text file; a malformed one fails the calling test with a message.
LevelText ReadLevelText(const std::string& path);

}  // namespace tavro::testing

#pragma once
// The binary levels the tool tests start from, made from the text fixtures under tests/data.

#include <string>

#include "support/level_text.h"

namespace tavro::testing {

// The 450 bytes of the fixture at `name` under tests/data, e.g. "check/clean.level".
inline std::string LevelFixture(const std::string& name) {
  return ReadLevelText(std::string(TAVRO_TEST_DATA_DIR) + "/" + name).raw;
}

// The maze most tool tests change one thing in.
inline std::string Maze() { return LevelFixture("tool/maze.level"); }

}  // namespace tavro::testing

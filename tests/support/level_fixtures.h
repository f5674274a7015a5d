#pragma once
// The levels behind the fixture files in tests/data/levels/.

#include <string>

#include "level/level.h"

namespace tavro::testing {

inline std::string LevelFixture(const std::string& name) {
  return std::string(TAVRO_TEST_DATA_DIR) + "/levels/" + name;
}

// varied.RAW and varied.LEV: every cell 0 but six, and start bytes from both ends of the
// editor's range and beyond it.
inline void SetVariedLevel() {
  Level.cells.fill(0);
  Level(2, 1) = 5;
  Level(20, 1) = 16;
  Level(1, 2) = 200;
  Level(10, 11) = 16;
  Level(1, 22) = 11;
  Level(20, 22) = 23;
  MokX = 0, MokY = 0, GaX = 228, GaY = 252, GbX = 12, GbY = 24;
  GcX = 255, GcY = 100, GdX = 228, GdY = 0;
}

}  // namespace tavro::testing

#pragma once
// The pictures of bloc codes 1 to 23, as data, and made into row masks once.

#include <array>

#include "level/level.h"
#include "render/pattern.h"

namespace tavro {

// Codes 1 to the last code have a picture.
inline constexpr int kPatternedCodes = kLastCode;

// kTilePatterns[code - 1] is the picture of bloc code 1..23.
extern const std::array<Pattern, kPatternedCodes> kTilePatterns;
// The same pictures as row masks.
extern const std::array<RowMasks, kPatternedCodes> kTileMasks;

}  // namespace tavro

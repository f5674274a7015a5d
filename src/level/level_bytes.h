#pragma once
// The level model as the binary level file holds it: the grid's cells column by column as
// they lie in memory, then the ten start bytes in the model's order.

#include <array>
#include <cstddef>
#include <cstdint>

#include "level/level.h"

namespace tavro {

inline constexpr std::size_t kLevelFileBytes = kCells + kStartBytes.size();
static_assert(kLevelFileBytes == 450, "the game reads a level of exactly 450 bytes");
using LevelBytes = std::array<std::uint8_t, kLevelFileBytes>;

// The grid and the start bytes as one block of the file's layout.
LevelBytes CurrentLevelBytes();
// Puts bytes of that layout into the grid and the start bytes.
void SetLevelBytes(const LevelBytes& bytes);

}  // namespace tavro

/*
 * Copies the live model to and from one flat block: cells fill bytes 0 to 439, start bytes follow,
 * so MokX is byte 440.
 */
#include "level/level_bytes.h"

#include <algorithm>

namespace tavro {

LevelBytes CurrentLevelBytes() {
  LevelBytes bytes;
  std::copy(Level.cells.begin(), Level.cells.end(), bytes.begin());
  for (std::size_t i = 0; i < kStartBytes.size(); ++i) bytes[kCells + i] = *kStartBytes[i];
  return bytes;
}

void SetLevelBytes(const LevelBytes& bytes) {
  std::copy(bytes.begin(), bytes.begin() + kCells, Level.cells.begin());
  for (std::size_t i = 0; i < kStartBytes.size(); ++i) *kStartBytes[i] = bytes[kCells + i];
}

}  // namespace tavro

#pragma once
// The recovery copy of a level: the bytes a save would write, with what it belongs to. It is
// a file of its own, in a folder of the user's, never beside the level:
//   tavro-recovery 1\n
//   pid 1234\n
//   time 1766580000\n
//   path 24\n
//   /home/me/levels/LEVEL1.RAW\n      (that many bytes, then a newline)
//   the 450 bytes of the binary level file
// The first line tells the format; a reader takes nothing it does not know exactly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "level/level_bytes.h"

namespace tavro {

struct RecoveryCopy {
  LevelBytes level{};
  std::string level_path;  // the binary level file's absolute path
  std::int64_t time = 0;   // when the copy was written, seconds since 1970
  std::int64_t pid = 0;    // the editor that wrote it

  bool operator==(const RecoveryCopy&) const = default;
};

// The longest level path a copy holds, as the host's longest path; and so the largest copy:
// the first line, three lines of a key and a number of at most 19 digits, the path and the
// level. A file of any more bytes is not a copy and is never read further.
inline constexpr std::size_t kMaxLevelPathBytes = 4096;
inline constexpr std::size_t kMaxRecoveryCopyBytes =
    17 + 3 * (5 + 19 + 1) + kMaxLevelPathBytes + 1 + kLevelFileBytes;

std::string EncodeRecoveryCopy(const RecoveryCopy& copy);
// Nothing for a file that is not exactly a copy in this format.
std::optional<RecoveryCopy> DecodeRecoveryCopy(std::string_view file);

// The copies of one level are named after its absolute path, so that two levels of one name
// in different folders never share them: the file's name, then a hash of the whole path, and
// for a second editor on the same level a number:
//   LEVEL1.RAW.3f2a9c0d5e6b7a81.recovery, LEVEL1.RAW.3f2a9c0d5e6b7a81.2.recovery, ...
std::string RecoveryFileName(std::string_view level_path, unsigned slot);
inline constexpr std::string_view kRecoverySuffix = ".recovery";

// "42 seconds", "1 minute", "3 hours", "2 days": how long ago a copy was written.
std::string DescribeAge(std::int64_t seconds);

}  // namespace tavro

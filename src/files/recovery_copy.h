#pragma once
// The recovery copy of a level: the bytes a save would write, with what it belongs to. It is
// a file of its own, in a folder of the user's, never beside the level:
//   tavro-recovery 1\n
//   pid 1234\n
//   boot 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n      (these two where the host can tell them)
//   start 98765\n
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
#include "platform/recovery_host.h"

namespace tavro {

struct RecoveryCopy {
  LevelBytes level{};
  std::string level_path;  // the binary level file's absolute path
  std::int64_t time = 0;   // when the copy was written, seconds since 1970
  std::int64_t pid = 0;    // the editor that wrote it
  // The writer's boot and its start in that boot, which tell it from a later process given
  // the same pid; empty where the host could not tell them.
  std::string boot{};
  std::int64_t start = 0;

  bool operator==(const RecoveryCopy&) const = default;
};

// The longest level path a copy holds, as the host's longest path; and so the largest copy:
// the first line, four lines of a key and a number of at most 19 digits, the boot's line, the
// path and the level. A file of any more bytes is not a copy and is never read further.
inline constexpr std::size_t kMaxLevelPathBytes = 4096;
inline constexpr std::size_t kMaxBootBytes = 64;
inline constexpr std::size_t kMaxRecoveryCopyBytes =
    17 + 4 * (5 + 19 + 1) + (5 + kMaxBootBytes + 1) + kMaxLevelPathBytes + 1 + kLevelFileBytes;

// A boot's id as a copy keeps it: lower-case hexadecimal digits and hyphens, as Linux gives it.
bool IsBootId(std::string_view id);

std::string EncodeRecoveryCopy(const RecoveryCopy& copy);
// Nothing for a file that is not exactly a copy in this format.
std::optional<RecoveryCopy> DecodeRecoveryCopy(std::string_view file);

// The copies of one level are named after its absolute path, so that two levels of one name
// in different folders never share them: the file's name, then a hash of the whole path, and
// for a second editor on the same level a number:
//   LEVEL1.RAW.3f2a9c0d5e6b7a81.recovery, LEVEL1.RAW.3f2a9c0d5e6b7a81.2.recovery, ...
std::string RecoveryFileName(std::string_view level_path, unsigned slot);
inline constexpr std::string_view kRecoverySuffix = ".recovery";

// Whether the editor that wrote `copy` (read as `file`) still runs: it holds the copy's lock,
// or, on a file system that keeps no locks, the process of the copy's pid runs now, in the
// same boot, started when the copy says. A copy that names no boot is known by its lock only.
bool CopyInUse(const CopyFile& file, const RecoveryCopy& copy, RecoveryHost& host);

// "42 seconds", "1 minute", "3 hours", "2 days": how long ago a copy was written.
std::string DescribeAge(std::int64_t seconds);

}  // namespace tavro

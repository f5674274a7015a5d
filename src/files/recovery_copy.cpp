/*
 * Recovery copies are turned into file bytes and back here, given their file names, and judged by
 * whether their writer still runs and how old they are. Encoding and decoding must agree on one
 * order of fields: tag, pid, boot and start together or neither, time, path length, path, level.
 * Decoding eats a view from the front, each step starting where the last one ended.
 */
#include "files/recovery_copy.h"

#include <charconv>
#include <cstring>

namespace tavro {

namespace {

// These 17 bytes are counted as a plain 17 in kMaxRecoveryCopyBytes, so a longer tag needs that
// sum changed too.
constexpr std::string_view kTag = "tavro-recovery 1\n";
// A file's own name is cut to this, so that the copy's name stays a legal one.
constexpr std::size_t kNameKept = 120;

// "key N\n" at the front of `rest`, which moves past it.
std::optional<std::int64_t> TakeNumber(std::string_view& rest, std::string_view key) {
  if (!rest.starts_with(key) || rest.size() <= key.size() || rest[key.size()] != ' ')
    return std::nullopt;
  rest.remove_prefix(key.size() + 1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // The test against the end must come before `*end` is read. from_chars accepts a minus sign,
  // hence the test for a negative value; a number too large for 64 bits comes back as an error.
  if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
      *end != '\n' || value < 0)
    return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
  return value;
}

// "boot ID\n" at the front of `rest`, which moves past it; nothing, and `rest` as it was,
// when it is not there.
std::optional<std::string> TakeBoot(std::string_view& rest) {
  constexpr std::string_view kKey = "boot ";
  if (!rest.starts_with(kKey)) return std::nullopt;
  const std::size_t end = rest.find('\n', kKey.size());
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view id = rest.substr(kKey.size(), end - kKey.size());
  if (!IsBootId(id)) return std::nullopt;
  rest.remove_prefix(end + 1);
  return std::string(id);
}

// FNV-1a, 64 bits: a path's hash that stays the same from one version to the next.
std::uint64_t PathHash(std::string_view path) {
  std::uint64_t h = 0xCBF29CE484222325u;
  for (const char c : path) {
    // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed, and
    // the same path would hash differently there.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3u;
  }
  return h;
}

}  // namespace

bool IsBootId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxBootBytes &&
         id.find_first_not_of("0123456789abcdef-") == std::string_view::npos;
}

std::string EncodeRecoveryCopy(const RecoveryCopy& copy) {
  std::string file(kTag);
  file += "pid " + std::to_string(copy.pid) + "\n";
  if (!copy.boot.empty()) {
    file += "boot " + copy.boot + "\n";
    file += "start " + std::to_string(copy.start) + "\n";
  }
  file += "time " + std::to_string(copy.time) + "\n";
  // The length goes first because a path may itself hold a newline.
  file += "path " + std::to_string(copy.level_path.size()) + "\n";
  file += copy.level_path + "\n";
  file.append(reinterpret_cast<const char*>(copy.level.data()), copy.level.size());
  return file;
}

std::optional<RecoveryCopy> DecodeRecoveryCopy(std::string_view file) {
  if (!file.starts_with(kTag)) return std::nullopt;
  std::string_view rest = file.substr(kTag.size());
  RecoveryCopy copy;
  const auto pid = TakeNumber(rest, "pid");
  // A copy may lack the boot line, but once one begins, both it and the start line must be good.
  if (pid && rest.starts_with("boot ")) {
    const auto boot = TakeBoot(rest);
    const auto start = boot ? TakeNumber(rest, "start") : std::nullopt;
    if (!start) return std::nullopt;
    copy.boot = *boot;
    copy.start = *start;
  }
  const auto time = pid ? TakeNumber(rest, "time") : std::nullopt;
  const auto length = time ? TakeNumber(rest, "path") : std::nullopt;
  if (!length) return std::nullopt;
  if (*length > static_cast<std::int64_t>(kMaxLevelPathBytes)) return std::nullopt;
  const auto n = static_cast<std::size_t>(*length);
  // The size is compared first, which keeps `rest[n]` in range: a path of 30 bytes needs exactly
  // 30 + 1 + 450 = 481 left.
  if (rest.size() != n + 1 + kLevelFileBytes || rest[n] != '\n') return std::nullopt;
  copy.pid = *pid;
  copy.time = *time;
  copy.level_path = std::string(rest.substr(0, n));
  std::memcpy(copy.level.data(), rest.data() + n + 1, kLevelFileBytes);
  return copy;
}

std::string RecoveryFileName(std::string_view level_path, unsigned slot) {
  // Without a slash, rfind gives npos, and adding 1 wraps to 0: the whole path is the name.
  std::string_view name = level_path.substr(level_path.rfind('/') + 1);
  name = name.substr(0, kNameKept);
  char hash[17];
  const auto [end, error] = std::to_chars(hash, hash + 16, PathHash(level_path), 16);
  std::string digits(hash, end);
  // to_chars drops leading zeros; padding keeps the hash at 16 digits.
  digits.insert(0, 16 - digits.size(), '0');
  std::string file = std::string(name) + "." + digits;
  if (slot > 1) file += "." + std::to_string(slot);
  return file + std::string(kRecoverySuffix);
}

bool CopyInUse(const CopyFile& file, const RecoveryCopy& copy, RecoveryHost& host) {
  if (file.in_use) return true;
  if (copy.boot.empty()) return false;
  const auto now = host.StartOf(copy.pid);
  // The pid alone could belong to a later process, so boot and start time must match too.
  return now && now->boot == copy.boot && now->ticks == copy.start;
}

std::string DescribeAge(std::int64_t seconds) {
  struct Unit {
    std::int64_t seconds;
    const char* name;
  };
  constexpr Unit kUnits[] = {{86400, "day"}, {3600, "hour"}, {60, "minute"}, {1, "second"}};
  // A clock set back gives a negative age, told as "0 seconds".
  seconds = std::max<std::int64_t>(seconds, 0);
  for (const Unit& u : kUnits) {
    const std::int64_t n = seconds / u.seconds;
    if (n > 0 || u.seconds == 1) return std::to_string(n) + " " + u.name + (n == 1 ? "" : "s");
  }
  return {};
}

}  // namespace tavro

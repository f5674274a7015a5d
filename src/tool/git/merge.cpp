/*
 * Merges levels unit by unit, and writes and reads merge bases that have unsettled units. Offset
 * and Width find a unit's bytes in a level, while UnitIndex finds its bit in `unsettled`; the two
 * agree for cells but part at the markers, which have two bytes and one bit each. MergeLevels and
 * MergeBases both start from ours and put in theirs where only theirs changed. Where the sides
 * disagree, the first records a Conflict and the second sets an unsettled bit, which
 * WriteMergeBase and ReadMergeBase carry from one run to the next. Levels passed in must have all
 * 450 bytes.
 */
#include "tool/git/merge.h"

#include <cstdint>
#include <cstdio>

#include "level/level_bytes.h"
#include "tool/common/bloc_codes.h"
#include "tool/common/markers.h"
#include "tool/common/numbers.h"

namespace tavro::level_tool {

namespace {

// Cells are stored column by column; the start bytes follow, two for each marker.
std::size_t Offset(const Unit& unit) {
  // Marker 2 starts at 440 + 2 * 2 = 444 and takes bytes 444 and 445.
  if (unit.marker) return kCells + 2 * *unit.marker;
  return CellIndex(unit.x, unit.y);
}

std::size_t Width(const Unit& unit) { return unit.marker ? 2 : 1; }

std::string Pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

std::string UnitBytes(std::string_view level, const Unit& unit) {
  return std::string(level.substr(Offset(unit), Width(unit)));
}

// `bytes` must be as long as the unit is wide, or the level changes length and everything after
// the unit shifts.
void PutUnit(std::string& level, const Unit& unit, std::string_view bytes) {
  level.replace(Offset(unit), Width(unit), bytes);
}

// Marker 2 has index 442 although its bytes start at 444. An offset must not be used as an index:
// the last marker's offset, 448, lies beyond the 445 bits.
std::size_t UnitIndex(const Unit& unit) {
  return unit.marker ? kCells + *unit.marker : Offset(unit);
}

// The inverse of UnitIndex. With 22 rows, index 134 gives column 134 / 22 + 1 = 7 and row 134 % 22
// + 1 = 3.
Unit UnitAt(std::size_t index) {
  if (index >= kCells) return Unit{0, 0, index - kCells};
  const int i = static_cast<int>(index);
  return Unit{i / kRows + 1, i % kRows + 1, std::nullopt};
}

MergeResult MergeLevels(const MergeBase& base, std::string_view ours, std::string_view theirs) {
  // Starting from ours means that a conflict, or a unit only ours changed, needs no write.
  MergeResult result{std::string(ours), {}};
  auto merge = [&](const Unit& unit) {
    const std::string o = UnitBytes(ours, unit);
    const std::string t = UnitBytes(theirs, unit);
    // This comes before the unsettled test, so that sides that agree settle a unit whatever the
    // base says.
    if (t == o) return;
    if (base.unsettled[UnitIndex(unit)]) {
      // The base's bytes are left empty because base.level holds no agreed value here; callers
      // tell an unsettled unit by that.
      result.conflicts.push_back({unit, "", o, t});
      return;
    }
    const std::string b = UnitBytes(base.level, unit);
    if (t == b) return;  // ours already holds it
    // With base 11 and ours 11, a 16 in theirs is taken; had ours been 2, all three would differ
    // and the unit would be a conflict.
    if (o == b) {
      PutUnit(result.level, unit, t);
    } else {
      result.conflicts.push_back({unit, b, o, t});
    }
  };
  // Rows form the outer loop, although cells are stored by column, so that conflicts come out in
  // reading order.
  for (int y = 1; y <= kRows; ++y)
    for (int x = 1; x <= kColumns; ++x) merge(Unit{x, y, std::nullopt});
  for (std::size_t i = 0; i < kMarkers.size(); ++i) merge(Unit{0, 0, i});
  return result;
}

MergeBase MergeBases(const MergeBase& base, const MergeBase& ours, const MergeBase& theirs) {
  MergeBase merged{ours.level, {}};
  for (std::size_t i = 0; i < kUnits; ++i) {
    const Unit unit = UnitAt(i);
    const std::string o = UnitBytes(ours.level, unit);
    const std::string t = UnitBytes(theirs.level, unit);
    const bool sides_settled = !ours.unsettled[i] && !theirs.unsettled[i];
    // Two settled sides that agree settle the unit even if it is unsettled in their base.
    if (sides_settled && o == t) continue;
    // Two unsettled units are not known to be unsettled alike, nor one unsettled unit to be
    // kept from an unsettled base: either could hide a change.
    if (!sides_settled || base.unsettled[i]) {
      // merged.level keeps ours' bytes at this unit; only the bit says that they are not to be
      // relied on.
      merged.unsettled.set(i);
      continue;
    }
    const std::string b = UnitBytes(base.level, unit);
    // If t equals b instead, only ours changed and its bytes are already in place, so neither
    // branch runs.
    if (o == b) {
      PutUnit(merged.level, unit, t);
    } else if (t != b) {
      merged.unsettled.set(i);
    }
  }
  return merged;
}

namespace {

// As wide as two hex digits, so the file's length is the same whatever is unsettled. ReadMergeBase
// depends on that.
constexpr std::string_view kUnsettledByte = "??";

void PutByte(std::string& out, bool unsettled, char byte) {
  if (unsettled) {
    out += kUnsettledByte;
    return;
  }
  char hex[3];
  // The cast to an unsigned byte comes first: where char is signed, byte 204 would otherwise widen
  // to ffffffcc and not fit the buffer.
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(static_cast<std::uint8_t>(byte)));
  out += hex;
}

}  // namespace

std::string WriteMergeBase(const MergeBase& base) {
  std::string out(kMergeBaseHeading);
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      const Unit cell{x, y, std::nullopt};
      if (x > 1) out += ' ';
      PutByte(out, base.unsettled[UnitIndex(cell)], base.level[Offset(cell)]);
    }
    out += '\n';
  }
  for (std::size_t i = 0; i < kMarkers.size(); ++i) {
    const Unit marker{0, 0, i};
    const bool unsettled = base.unsettled[UnitIndex(marker)];
    out += kMarkers[i].id;
    for (std::size_t b = 0; b < 2; ++b) {
      out += ' ';
      PutByte(out, unsettled, base.level[Offset(marker) + b]);
    }
    out += '\n';
  }
  return out;
}

std::optional<MergeBase> ReadMergeBase(std::string_view bytes) {
  // Read each byte where WriteMergeBase puts it, then hold the file against what it would
  // write: anything else, a byte or a space out of place, is not one.
  MergeBase base{std::string(kLevelFileBytes, '\0'), {}};
  // Any base shows the length a file must have, since neither values nor unsettled bits alter it.
  const std::string pattern = WriteMergeBase(base);
  // The length test also keeps every substr below within the file.
  if (bytes.size() != pattern.size() || !bytes.starts_with(kMergeBaseHeading)) return std::nullopt;
  std::size_t at = kMergeBaseHeading.size();
  auto read_byte = [&](std::size_t offset, bool& unsettled) {
    const std::string_view digits = bytes.substr(at, 2);
    at += 3;  // and the space or line end after it
    unsettled = digits == kUnsettledByte;
    if (unsettled) return true;
    unsigned value = 0;
    for (const char c : digits) {
      // Only lower-case digits are found, matching what PutByte writes.
      const auto digit = std::string_view("0123456789abcdef").find(c);
      if (digit == std::string_view::npos) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    base.level[offset] = static_cast<char>(value);
    return true;
  };
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      const Unit cell{x, y, std::nullopt};
      bool unsettled = false;
      if (!read_byte(Offset(cell), unsettled)) return std::nullopt;
      base.unsettled[UnitIndex(cell)] = unsettled;
    }
  }
  for (std::size_t i = 0; i < kMarkers.size(); ++i) {
    const Unit marker{0, 0, i};
    // Skips the id and the space after it without looking at them; the comparison at the end
    // checks them.
    at += kMarkers[i].id.size() + 1;
    bool first = false, second = false;
    // One bit covers both bytes, so a marker with only one half unsettled cannot be represented
    // and is refused.
    if (!read_byte(Offset(marker), first) || !read_byte(Offset(marker) + 1, second) ||
        first != second)
      return std::nullopt;
    base.unsettled[UnitIndex(marker)] = first;
  }
  if (WriteMergeBase(base) != bytes) return std::nullopt;
  return base;
}

// Marker ids are tried before cells. A returned cell lies within 1..20 and 1..22, as UnitBytes and
// PutUnit need, so "0,3" and "21,3" give nullopt.
std::optional<Unit> ParseUnit(std::string_view name) {
  for (std::size_t i = 0; i < kMarkers.size(); ++i)
    if (name == kMarkers[i].id) return Unit{0, 0, i};
  const auto comma = name.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = ParseInt(name.substr(0, comma));
  const auto y = ParseInt(name.substr(comma + 1));
  if (!x || !y || *x < 1 || *x > kColumns || *y < 1 || *y > kRows) return std::nullopt;
  return Unit{*x, *y, std::nullopt};
}

std::string UnitName(const Unit& unit) {
  return unit.marker ? std::string(kMarkers[*unit.marker].id) : Pair(unit.x, unit.y);
}

// `bytes` must hold the whole unit, one byte for a cell or two for a marker, so the empty base of
// an unsettled Conflict must not be passed.
std::string DescribeUnit(const Unit& unit, std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (!unit.marker) return std::to_string(byte(0)) + " (" + std::string(CodeName(byte(0))) + ")";
  return Pair(StartCellOf(byte(0)), StartCellOf(byte(1))) + " (bytes " + Pair(byte(0), byte(1)) +
         ")";
}

}  // namespace tavro::level_tool

#include "tool/git/merge.h"

#include <cstdint>

#include "tool/common/bloc_codes.h"
#include "tool/common/markers.h"
#include "tool/common/numbers.h"

namespace tavro::level_tool {

namespace {

// Cells are stored column by column; the start bytes follow, two for each marker.
std::size_t Offset(const Unit& unit) {
  if (unit.marker) return kCells + 2 * *unit.marker;
  return CellIndex(unit.x, unit.y);
}

std::size_t Width(const Unit& unit) { return unit.marker ? 2 : 1; }

std::string Pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

std::string UnitBytes(std::string_view level, const Unit& unit) {
  return std::string(level.substr(Offset(unit), Width(unit)));
}

void PutUnit(std::string& level, const Unit& unit, std::string_view bytes) {
  level.replace(Offset(unit), Width(unit), bytes);
}

MergeResult MergeLevels(std::string_view base, std::string_view ours, std::string_view theirs) {
  MergeResult result{std::string(ours), {}};
  auto merge = [&](const Unit& unit) {
    const std::string b = UnitBytes(base, unit);
    const std::string o = UnitBytes(ours, unit);
    const std::string t = UnitBytes(theirs, unit);
    if (t == b || t == o) return;  // ours already holds it
    if (o == b) {
      PutUnit(result.level, unit, t);
    } else {
      result.conflicts.push_back({unit, b, o, t});
    }
  };
  for (int y = 1; y <= kRows; ++y)
    for (int x = 1; x <= kColumns; ++x) merge(Unit{x, y, std::nullopt});
  for (std::size_t i = 0; i < kMarkers.size(); ++i) merge(Unit{0, 0, i});
  return result;
}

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

std::string DescribeUnit(const Unit& unit, std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (!unit.marker) return std::to_string(byte(0)) + " (" + std::string(CodeName(byte(0))) + ")";
  return Pair(StartCellOf(byte(0)), StartCellOf(byte(1))) + " (bytes " + Pair(byte(0), byte(1)) +
         ")";
}

}  // namespace tavro::level_tool

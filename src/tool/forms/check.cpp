/*
 * Checks the level held in the model and gathers what a designer should hear about as a list of
 * findings. CheckLevel runs the checks in a fixed order (codes, starts, reach, pellet count), and
 * each appends to the same list, so that order is also the order of the report. They all read the
 * shared Level and kMarkers and change neither; the level must be in the model before the call.
 * The flood fill from the first marker serves the reach check and is offered to callers as well.
 */
#include "tool/forms/check.h"

#include <array>
#include <deque>

#include "tool/common/bloc_codes.h"

namespace tavro::level_tool {

namespace {

// The .LEV header keeps the pellet count in one byte, which the game's assembler cuts to
// its low eight bits.
constexpr unsigned kPelletByteMax = 255;

std::uint8_t CodeAt(Cell c) {
  return Level(static_cast<std::uint16_t>(c.x), static_cast<std::uint16_t>(c.y));
}

// Cells in reading order, row by row, as a designer scans the picture.
template <typename F>
void ForEachCell(F&& f) {
  // Coordinates start at 1, not 0, here and wherever a Cell is used.
  for (int y = 1; y <= kRows; ++y)
    for (int x = 1; x <= kColumns; ++x) f(Cell{x, y});
}

void CheckCodes(std::vector<Finding>& out) {
  ForEachCell([&](Cell c) {
    const std::uint8_t code = CodeAt(c);
    // Code 0 is the empty cell, so it is let through without needing a tile.
    if (code != 0 && !HasTile(code))
      out.push_back({c, "code " + std::to_string(code) + " draws nothing", FindingKind::kCode});
  });
}

// One marker off cell 1,1 is enough to have every marker checked on its own.
bool NeverPlaced() {
  for (const Marker& m : kMarkers)
    if (StartCell(m) != Cell{1, 1}) return false;
  return true;
}

// The corner check and the grid or wall check are independent, so one marker can give two
// findings.
void CheckMarkers(std::vector<Finding>& out) {
  for (const Marker& m : kMarkers) {
    const Cell c = StartCell(m);
    const std::string who(m.title);
    if (m.x % kGamePixelsPerCell != 0 || m.y % kGamePixelsPerCell != 0)
      out.push_back({c,
                     who + "'s start " + std::to_string(m.x) + "," + std::to_string(m.y) +
                         " is not on a cell's corner (not multiples of " +
                         std::to_string(kGamePixelsPerCell) + ")",
                     FindingKind::kStart});
    // Must come before the wall test, since CodeAt looks the cell up in the level.
    if (!InGrid(c)) {
      out.push_back({c, who + " starts outside the grid", FindingKind::kStart});
    } else if (IsWall(CodeAt(c))) {
      out.push_back({c, who + " starts on a wall (code " + std::to_string(CodeAt(c)) + ")",
                     FindingKind::kStart});
    }
  }
}

void CheckReach(std::vector<Finding>& out) {
  const Cell start = StartCell(kMarkers[0]);
  if (!InGrid(start) || IsWall(CodeAt(start))) return;  // already a finding of its own
  const std::array<bool, kCells> reached = CellsTheMokReaches();
  // Must agree with CellIndex, which filled the array: column by column, so with 22 rows cell 2,3
  // is 1 * 22 + 2 = 24.
  auto index = [](Cell c) { return (c.x - 1) * kRows + (c.y - 1); };
  ForEachCell([&](Cell c) {
    if (IsPellet(CodeAt(c)) && !reached[index(c)])
      out.push_back({c,
                     std::string(CodeAt(c) == kDot ? "dot" : "power dot") +
                         " cannot be reached from the Mok's start",
                     FindingKind::kUnreached});
  });
}

}  // namespace

// Breadth-first fill from the Mok's start; an unusable start returns the array with every cell
// false.
std::array<bool, kCells> CellsTheMokReaches() {
  std::array<bool, kCells> reached{};
  const Cell start = StartCell(kMarkers[0]);
  if (!InGrid(start) || IsWall(CodeAt(start))) return reached;
  auto index = [](Cell c) { return CellIndex(c.x, c.y); };
  std::deque<Cell> todo = {start};
  // A cell is marked when it is queued, not when it is taken out, so none is queued twice and the
  // loop ends.
  reached[index(start)] = true;
  while (!todo.empty()) {
    const Cell c = todo.front();
    todo.pop_front();
    for (const Cell n :
         {Cell{c.x, c.y - 1}, Cell{c.x, c.y + 1}, Cell{c.x - 1, c.y}, Cell{c.x + 1, c.y}}) {
      // InGrid goes first: it closes the grid's edge and keeps the index inside the array.
      if (!InGrid(n) || reached[index(n)] || IsWall(CodeAt(n))) continue;
      reached[index(n)] = true;
      todo.push_back(n);
    }
  }
  return reached;
}

CheckReport CheckLevel() {
  CheckReport report;
  CheckCodes(report.findings);
  if (NeverPlaced()) {
    // Nothing about the starts or about reaching the pellets means anything yet.
    report.findings.push_back({Cell{1, 1},
                               "the start markers were never placed (all five on cell 1,1)",
                               FindingKind::kStart});
  } else {
    CheckMarkers(report.findings);
    CheckReach(report.findings);
  }
  // Counts pellets whether or not the Mok can reach them, as the header's byte does not tell them
  // apart.
  ForEachCell([&](Cell c) { report.pellets += IsPellet(CodeAt(c)) ? 1 : 0; });
  // With 300 pellets the message gives 300 % 256 = 44 as the game's count. Findings without a cell
  // keep the default kind, kLevel.
  if (report.pellets > kPelletByteMax)
    report.findings.push_back(
        {std::nullopt, std::to_string(report.pellets) + " pellets, more than the " +
                           std::to_string(kPelletByteMax) +
                           " that the .LEV header's byte can hold; the game would count " +
                           std::to_string(report.pellets % (kPelletByteMax + 1))});
  if (report.pellets == 0) report.findings.push_back({std::nullopt, "no dots or power dots"});
  return report;
}

}  // namespace tavro::level_tool

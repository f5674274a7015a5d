// Any bytes as the three sides of a merge, cut apart at "@@side@@", through tavro-level as git
// runs it: each side read as a level file, a .LEV as export writes it, or (the base only) a
// merge base that merge --inner wrote. A refused side ends with status 2, one message line and
// nothing written; whatever is written reads back, a merge of a level with itself is that
// level, and a unit that both sides hold alike is merged clean whatever the base says, the
// base --inner writes included.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reference.h"
#include "fuzz/tool_runs.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro::fuzz {
namespace {

// The input's first three pieces; a piece that is not there is empty.
std::vector<std::string> Sides(std::string_view bytes) {
  constexpr std::string_view kCut = "@@side@@";
  std::vector<std::string> sides;
  while (sides.size() < 2) {
    const std::size_t at = bytes.find(kCut);
    if (at == std::string_view::npos) break;
    sides.emplace_back(bytes.substr(0, at));
    bytes.remove_prefix(at + kCut.size());
  }
  sides.emplace_back(bytes);
  sides.resize(3);
  return sides;
}

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A merge of `file` with itself: status 0 and the same bytes, when `file` is a level or an
// export; status 2 and nothing written when it is not.
bool MergesWithItself(const std::string& file) {
  const testing::TempDir& dir = Dir();
  const std::string out = dir / "self";
  std::filesystem::remove(out);
  const Result r = Tool({"merge", file, file, file, "-o", out, "--name", "L"});
  if (r.status == 2) {
    Require(!std::filesystem::exists(out), "a refused merge writes nothing");
    return false;
  }
  Require(r.status == 0 && r.err.empty(), "a level merged with itself is clean");
  Require(testing::ReadBytes(out) == testing::ReadBytes(file), "and is itself");
  return true;
}

void CheckMerge(const std::string& bytes) {
  const testing::TempDir& dir = Dir();
  std::filesystem::remove_all(dir.path());
  std::filesystem::create_directory(dir.path());
  const std::vector<std::string> sides = Sides(bytes);
  const std::vector<std::string> names = {dir / "base", dir / "ours", dir / "theirs"};
  for (std::size_t i = 0; i < 3; ++i) testing::WriteBytes(names[i], sides[i]);
  const std::string out = dir / "out";

  const Result merged = Tool({"merge", names[0], names[1], names[2], "-o", out, "--name", "L"});
  Require(merged.out.empty(), "nothing on standard output");
  if (merged.status == 2) {
    Require(merged.err.starts_with("tavro-level: L") && Lines(merged.err) == 1,
            "a refusal is one line naming the level");
    Require(!std::filesystem::exists(out), "and writes nothing");
  } else {
    Require(merged.status == 0 || merged.status == 1, "0 clean, 1 conflicts");
    Require(merged.status == 0 ? merged.err.empty() : Lines(merged.err) >= 2,
            "each conflict listed, and a summary");
    Require(MergesWithItself(out), "what merge writes reads back as a level");
  }

  // What --inner writes is a base for the merge whatever it was given, and a merge of a side
  // with itself over it settles every unit.
  const std::string inner = dir / "inner";
  testing::WriteBytes(inner, sides[1]);
  const Result bases = Tool({"merge", "--inner", names[0], inner, names[2], "--name", "L"});
  Require(bases.status == 0, "--inner always writes a base");
  const bool ours_is_level = MergesWithItself(names[1]);
  const std::string again = dir / "again";
  const Result over = Tool({"merge", inner, names[1], names[1], "-o", again, "--name", "L"});
  Require(over.status == (ours_is_level ? 0 : 2), "the base --inner wrote is read as a base");
  if (ours_is_level)
    Require(testing::ReadBytes(again) == testing::ReadBytes(names[1]), "sides alike settle");
}

}  // namespace
}  // namespace tavro::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavro::fuzz::CheckMerge(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

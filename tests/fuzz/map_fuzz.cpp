// Any bytes as a Tiled map, TMX and JSON alike, through tavro-level as a user runs it. A map
// that is refused ends with status 2, one message line naming the map, and no file written. A
// map that is accepted gives a level file of 450 bytes, which goes out again as a map of each
// format, its tile layer in one of the formats the input picks, and comes back from it as the
// same 450 bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/reference.h"
#include "fuzz/tool_runs.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro::fuzz {
namespace {

// The tile layer format the level goes out in, one of all of them, picked by the input so that
// a search covers each.
std::string EncodingFor(const std::string& bytes) {
  const char* names[] = {"csv", "base64", "zlib", "gzip", "zstd"};
  return names[std::hash<std::string>{}(bytes) % std::size(names)];
}

void CheckFormat(const std::string& bytes, const std::string& format) {
  const testing::TempDir& dir = Dir();
  std::filesystem::remove_all(dir.path());
  std::filesystem::create_directory(dir.path());
  const std::string map = dir / ("in." + format);
  const std::string level = dir / "OUT.RAW";
  testing::WriteBytes(map, bytes);

  const Result read = Tool({"from-" + format, map, "-o", level});
  Require(read.out.empty(), "nothing on standard output");
  if (read.status != 0) {
    Require(read.status == 2, "a refused map ends with status 2");
    const std::string prefix = "tavro-level: " + map + ": ";
    Require(read.err.size() > prefix.size() + 1 && read.err.starts_with(prefix),
            "the message names the map and says why");
    Require(read.err.find('\n') == read.err.size() - 1, "the message is one line");
    Require(dir.Entries() == std::vector<std::string>{"in." + format}, "no file written");
    return;
  }
  Require(read.err.empty(), "an accepted map gives no message");
  const auto raw = testing::ReadBytes(level);
  Require(raw.has_value() && raw->size() == 450, "an accepted map is a level file");

  for (const std::string out_format : {"tmx", "json"}) {
    const std::string again = dir / ("again." + out_format);
    const std::string back = dir / "BACK.RAW";
    const Result write =
        Tool({"to-" + out_format, level, "-o", again, "--encoding", EncodingFor(bytes)});
    Require(write.status == 0 && write.err.empty(), "the level goes out as a map");
    const Result reread = Tool({"from-" + out_format, again, "-o", back});
    Require(reread.status == 0 && reread.err.empty(), "the map written is read back");
    Require(testing::ReadBytes(back) == raw, "and gives the same 450 bytes");
  }
}

}  // namespace
}  // namespace tavro::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tavro::fuzz::CheckFormat(bytes, "tmx");
  tavro::fuzz::CheckFormat(bytes, "json");
  return 0;
}

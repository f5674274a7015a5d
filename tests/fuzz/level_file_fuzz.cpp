// Any bytes as a binary level file: load them, show the level, save it, load it again. A file
// of 450 bytes or more loads its first 450 and goes through unchanged, to both files; a
// shorter one ends the program with error 100 and nothing else.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "editor/program.h"
#include "files/binary_level.h"
#include "files/export_level.h"
#include "fuzz/reference.h"
#include "level/level.h"
#include "render/compose.h"
#include "render/frame_buffer.h"
#include "support/fake_platform.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro::fuzz {
namespace {

using testing::FakePlatform;

void CheckOneFile(const std::uint8_t* data, std::size_t size) {
  static const testing::TempDir dir;
  const std::string name = dir / "LEVEL";
  const std::string raw = name + ".RAW", lev = name + ".LEV";
  std::filesystem::remove(lev);
  const std::string file(reinterpret_cast<const char*>(data), size);
  testing::WriteBytes(raw, file);

  FakePlatform platform;
  // Durability is for the file tests; syncing every input would only slow the search.
  platform.files.calls.fsync = [](int) { return 0; };
  std::vector<std::uint8_t> block(kBufferSize, 0xA5);
  Buffer = block.data();
  InitialiseModel(name);

  const auto loaded = platform.ExitStatusOf(LoadLevel);
  if (size < 450) {
    Require(loaded == 100, "a short file ends with error 100");
    static const std::regex error_line(R"(Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\.\n)");
    Require(std::regex_match(platform.stdout_bytes, error_line), "the error line and only it");
    Require(platform.console.empty() && platform.frames.empty(), "nothing shown");
    // What the file holds is in the model already, the rest of the new level is not touched.
    LevelBytes expected = NewLevel();
    for (std::size_t i = 0; i < size; ++i) expected.bytes[i] = data[i];
    Require(ProgramLevel() == expected, "the bytes that were there are loaded");
    Require(testing::ReadBytes(raw) == file, "a load writes nothing");
    Require(dir.Entries() == std::vector<std::string>{"LEVEL.RAW"}, "no other file");
    return;
  }
  Require(!loaded, "a whole file loads");
  LevelBytes expected;
  for (std::size_t i = 0; i < 450; ++i) expected.bytes[i] = data[i];
  Require(ProgramLevel() == expected, "the model is the file's first 450 bytes");

  Require(!platform.ExitStatusOf(ComposeFrame), "any level can be shown");
  Require(platform.frames.size() == 1, "one frame");
  Require(platform.frames[0] == ComposeReference(expected, Edit_X, Edit_Y, Current),
          "the frame shows the level");

  Require(!platform.ExitStatusOf([] {
    SaveLevel();
    ExportLevel();
  }),
          "any level can be saved");
  Require(testing::ReadBytes(raw) == std::string(file, 0, 450), "NAME.RAW is the level");
  const auto source = ParseSource(testing::ReadBytes(lev).value_or(""));
  Require(source.has_value(), "NAME.LEV is a header line and 22 rows of 20");
  Require(SourceMatches(*source, expected), "NAME.LEV is the level");

  for (std::uint8_t& cell : Level.cells) cell = static_cast<std::uint8_t>(~cell);
  for (std::uint8_t* b : kStartBytes) *b = static_cast<std::uint8_t>(~*b);
  Require(!platform.ExitStatusOf(LoadLevel), "the saved file loads");
  Require(ProgramLevel() == expected, "and gives the level back");
  Require(dir.Entries() == std::vector<std::string>{"LEVEL.LEV", "LEVEL.RAW"},
          "no temporary file left");
}

}  // namespace
}  // namespace tavro::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavro::fuzz::CheckOneFile(data, size);
  return 0;
}

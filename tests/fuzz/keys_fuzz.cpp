// Any bytes as what the keyboard delivers to the editor, then Q. Every byte read gives exactly
// one frame, equal to the picture of the independent model after that byte, with the cursor
// in the grid and a tile of 0..23 selected; the editor stops at the first Q. S and L work on
// real files: in a directory that is there, and once more in one that is not, where the
// first S or L ends the program with error 3 (an L before any S, with error 2).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edit_level.h"
#include "editor/program.h"
#include "fuzz/reference.h"
#include "level/level.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "render/frame_buffer.h"
#include "support/fake_platform.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro::fuzz {
namespace {

using testing::FakePlatform;

// The window: steps the model with the byte the program has just run and holds each frame,
// and the title after it, against the model.
class CheckingVideo final : public VideoHost {
 public:
  CheckingVideo(std::string_view keys, std::string name) : keys_(keys), name_(std::move(name)) {}

  void OpenWindow(std::string_view) override { Require(false, "the editor opens no window"); }
  void CloseWindow() override { Require(false, "the editor closes no window"); }
  void Present(const std::uint8_t* frame) override {
    Require(frames_ < keys_.size(), "no frame without a byte");
    Require(model.Step(static_cast<std::uint8_t>(keys_[frames_])) == 0,
            "only a byte that ends the program goes without its frame");
    ++frames_;
    Require(Edit_X >= 1 && Edit_X <= 20 && Edit_Y >= 1 && Edit_Y <= 22, "the cursor in the grid");
    Require(Current <= 23, "a tile of 0..23 selected");
    Require(Edit_X == model.x && Edit_Y == model.y && Current == model.current,
            "cursor and tile as the model has them");
    Require(ProgramLevel() == model.level, "the level as the model has it");
    const Frame expected = ComposeReference(model.level, model.x, model.y, model.current);
    Require(std::equal(expected.begin(), expected.end(), frame), "the frame shows the model");
  }
  void SetTitle(std::string_view title) override {
    Require(title == "Tavro - " + std::string(model.Unsaved() ? "*" : "") + name_ + " - " +
                         std::to_string(model.x) + "," + std::to_string(model.y) + " - tile " +
                         std::to_string(model.current),
            "the title after the frame tells unsaved changes, cursor and tile");
  }

  std::size_t frames() const { return frames_; }
  EditorModel model;

 private:
  std::string_view keys_;
  std::string name_;
  std::size_t frames_ = 0;
};

void Edit(std::string_view input, bool directory_exists) {
  static const testing::TempDir dir;
  const std::string name = directory_exists ? dir / "LEVEL" : dir / "missing/LEVEL";
  std::filesystem::remove(dir / "LEVEL.RAW");
  std::filesystem::remove(dir / "LEVEL.LEV");
  const std::string keys = std::string(input) + "Q";

  FakePlatform platform;
  // Durability is for the file tests; syncing at every S would only slow the search.
  platform.files.calls.fsync = [](int) { return 0; };
  CheckingVideo video(keys, name);
  video.model.directory_exists = directory_exists;
  InstallPlatform({&platform, &platform, &video, &platform, &platform.files});
  std::vector<std::uint8_t> block(kBufferSize, 0xA5);
  Buffer = block.data();
  InitialiseModel(name);
  platform.Type(keys);

  const auto status = platform.ExitStatusOf(EditLevel);
  const std::size_t read = keys.size() - platform.keystrokes.size();
  if (status) {
    // The byte that ended the program was read, and its frame never came.
    Require(read == video.frames() + 1, "the program ends at the byte it reads");
    Require(video.model.Step(static_cast<std::uint8_t>(keys[video.frames()])) == *status,
            "the program ends where and as the model does");
    char error[32];
    std::snprintf(error, sizeof error, "Runtime error %03d at ", *status);
    Require(platform.stdout_bytes.starts_with(error), "with its error line");
  } else {
    Require(video.model.quit && Quit, "the editor returns after Q only");
    Require(read == video.frames(), "exactly one frame for each byte read");
  }
  const std::vector<std::string> files = video.model.saved
                                             ? std::vector<std::string>{"LEVEL.LEV", "LEVEL.RAW"}
                                             : std::vector<std::string>{};
  Require(dir.Entries() == files, "the two files after a save, no temporary file, nothing else");
  if (video.model.saved) {
    const std::string raw(video.model.saved->bytes.begin(), video.model.saved->bytes.end());
    Require(testing::ReadBytes(name + ".RAW") == raw, "NAME.RAW is the level last saved");
    const auto source = ParseSource(testing::ReadBytes(name + ".LEV").value_or(""));
    Require(source && SourceMatches(*source, *video.model.saved),
            "NAME.LEV is the level last saved");
  }
  Buffer = nullptr;
}

}  // namespace
}  // namespace tavro::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  tavro::fuzz::Edit(input, true);
  tavro::fuzz::Edit(input, false);
  return 0;
}

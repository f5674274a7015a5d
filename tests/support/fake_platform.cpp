/*
 * Plays the machine for a program under test: keystrokes come from a queue the test fills, and
 * what the program puts out is recorded in members the test reads. Constructing a FakePlatform
 * installs it together with its file and recovery fakes, and destroying it puts the previous
 * platform back. FakeRecovery keeps its files in memory and answers from them and from the states
 * the test sets.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "render/frame_buffer.h"

namespace tavro::testing {

FakePlatform::FakePlatform() : previous_(InstalledPlatform()) {
  InstallPlatform({this, this, this, this, &files, &recovery});
}

FakePlatform::~FakePlatform() { InstallPlatform(previous_); }

// A refused request is still recorded in events, but live_allocations counts only blocks handed
// out.
std::uint8_t* FakePlatform::Allocate(std::size_t size) {
  events.push_back("allocate " + std::to_string(size));
  if (fail_allocation) return nullptr;
  blocks_.emplace_back(size, 0xA5);  // not zero: the program must not count on a clean block
  ++live_allocations;
  return blocks_.back().data();
}

void FakePlatform::Release(std::uint8_t* block, std::size_t size) {
  events.push_back("release " + std::to_string(size));
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [block](const auto& b) { return b.data() == block; });
  // Only a known block given back with its exact size lowers the count; the memory itself stays in
  // blocks_.
  if (it != blocks_.end() && it->size() == size) --live_allocations;
}

void FakePlatform::WriteStdout(std::string_view bytes) { stdout_bytes += bytes; }

// Throwing unwinds out of the program's code, so its exit does not end the test process.
void FakePlatform::Exit(int status) { throw ProgramExit{status}; }

void FakePlatform::Write(std::string_view utf8) { console += utf8; }

void FakePlatform::OpenWindow(std::string_view title) {
  events.push_back("open " + std::string(title));
}

void FakePlatform::CloseWindow() { events.push_back("close"); }

bool FakePlatform::KeystrokeWaiting() {
  if (!keystrokes.empty()) {
    empty_polls_ = 0;
    return true;
  }
  // An idle step waits for a second empty poll in a row: the first one returns false and sets
  // empty_polls_ to 1. A step that types nothing leaves the count at 1 again, so the next step
  // runs at the very next poll.
  if (empty_polls_ > 0 && !idle_steps.empty()) {
    const std::function<void()> step = std::move(idle_steps.front());
    // The step leaves the queue before it runs, so it may add further steps itself.
    idle_steps.pop_front();
    empty_polls_ = 0;
    step();
    if (!keystrokes.empty()) return true;
  }
  // A program that polls on and on after the script is done would hang the test.
  if (++empty_polls_ == 1'000'000)
    throw std::logic_error("the keyboard was polled a million times after the last key");
  return false;
}

Keystroke FakePlatform::TakeKeystroke() {
  if (keystrokes.empty()) throw std::logic_error("a key was read after the last one typed");
  const Keystroke k = keystrokes.front();
  keystrokes.pop_front();
  return k;
}

bool FakePlatform::TakeBreakRequest() {
  const bool requested = break_requested;
  break_requested = false;
  return requested;
}

void FakePlatform::Type(std::string_view characters) {
  for (const char c : characters) keystrokes.push_back({static_cast<std::uint8_t>(c), 0});
}

void FakePlatform::PressExtended(std::uint8_t scan_code) { keystrokes.push_back({0, scan_code}); }

void FakePlatform::PressCtrlBreak() {
  break_requested = true;
  // The empty keystroke goes with the flag so that a program polling for keys finds one waiting.
  keystrokes.push_back({0, 0});
}

void FakePlatform::Script(std::vector<Keystroke> keys) {
  script_ = std::move(keys);
  Rewind();
}

// Replaces whatever is still queued, so a replay starts from the script's first key.
void FakePlatform::Rewind() { keystrokes.assign(script_.begin(), script_.end()); }

void FakePlatform::Present(const std::uint8_t* frame) {
  std::memcpy(last_frame.data(), frame, kFrameBytes);
  ++frames_presented;
  if (keep_every_frame) frames.emplace_back(frame, frame + kFrameBytes);
}

void FakePlatform::SetTitle(std::string_view text) {
  last_title = text;
  if (keep_every_frame) titles.emplace_back(text);
}

}  // namespace tavro::testing

namespace tavro::testing {

RecoveryFolder FakeRecovery::Folder() {
  RecoveryFolder folder;
  folder.state = folder_state;
  if (folder_state != RecoveryFolder::State::kOff) folder.path = kFolder;
  if (folder_state == RecoveryFolder::State::kFailed) folder.problem = "Permission denied";
  return folder;
}

std::string FakeRecovery::AbsolutePath(std::string_view name) {
  return name.starts_with('/') ? std::string(name) : "/work/" + std::string(name);
}

std::vector<std::string> FakeRecovery::FileNames(const std::string& folder) {
  std::vector<std::string> names;
  // The slash keeps out a folder whose name merely begins alike: for "/r", "/r/a" gives "a" and
  // "/rx/a" is passed over.
  for (const auto& [path, bytes] : files)
    if (path.starts_with(folder + "/")) names.push_back(path.substr(folder.size() + 1));
  return names;
}

CopyFile FakeRecovery::ReadCopy(const std::string& path, std::size_t limit) {
  CopyFile file;
  // An entry in skipped wins over files, even for a path that has no file.
  if (const auto it = skipped.find(path); it != skipped.end()) {
    file.state = CopyFile::State::kSkipped;
    file.problem = it->second;
    return file;
  }
  const auto it = files.find(path);
  if (it == files.end()) return file;
  if (it->second.size() > limit) {
    file.state = CopyFile::State::kSkipped;
    file.problem = "too large for a recovery copy";
    return file;
  }
  file.state = CopyFile::State::kRead;
  file.bytes = it->second;
  // The path last written through WriteFile counts as in use until it is removed or another is
  // written.
  file.in_use = in_use.contains(path) || path == held;
  return file;
}

WriteOutcome FakeRecovery::WriteFile(const std::string& path, std::string_view bytes, bool claim,
                                     std::string& problem) {
  ++writes;
  if (fail_writes) {
    problem = "No space left on device";
    return WriteOutcome::kFailed;
  }
  // A claim never overwrites; without one, an existing file is replaced.
  if (claim && files.contains(path)) return WriteOutcome::kTaken;
  files[path] = std::string(bytes);
  held = path;
  return WriteOutcome::kWritten;
}

std::optional<ProcessStart> FakeRecovery::StartOf(std::int64_t process) {
  const auto it = running.find(process);
  if (it == running.end()) return std::nullopt;
  return it->second;
}

// fail_writes stops removals too; removing a path that is not there succeeds.
bool FakeRecovery::RemoveFile(const std::string& path, std::string& problem) {
  if (fail_writes) {
    problem = "Read-only file system";
    return false;
  }
  files.erase(path);
  if (path == held) held.clear();
  return true;
}

}  // namespace tavro::testing

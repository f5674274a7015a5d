// The save command, NAME.RAW and then NAME.LEV, with each host call it makes failing in
// turn: the error number of the failure comes out, and each file is either byte for byte
// what it was or, once its rename is done, the whole new file; no temporary file and no
// descriptor is left. The recovery copy's writes go through the same host calls and are
// failed the same way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>

#include "editor/edit_level.h"
#include "editor/program.h"
#include "level/level.h"
#include "posix/posix_recovery.h"
#include "support/fake_platform.h"
#include "support/file_faults.h"
#include "support/host_files.h"
#include "support/level_fixtures.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::FileFaults;
using testing::LevelFixture;
using testing::OpenDescriptors;
using testing::ReadBytes;
using testing::SetVariedLevel;
using testing::TempDir;
using testing::WriteBytes;

// What a failure of any of the save's host calls reports: the full disk, the failing
// device, the refusal and the write-protected disk.
constexpr std::pair<int, int> kFaults[] = {{ENOSPC, 101}, {EIO, 162}, {EACCES, 5}, {EROFS, 150}};

struct Files {
  std::optional<std::string> raw, lev;  // nothing: the file is not there
};

class SaveFaults : public ::testing::Test {
 protected:
  // The level's directory holds `files` before the save; the level to save is the varied one.
  void Prepare(const Files& files) {
    for (const auto& entry : dir.Entries()) std::filesystem::remove(dir / entry);
    if (files.raw) WriteBytes(dir / "LEVEL1.RAW", *files.raw);
    if (files.lev) WriteBytes(dir / "LEVEL1.LEV", *files.lev);
    InitialiseModel(dir / "LEVEL1");
    SetVariedLevel();
  }

  Files OnDisk() const { return {ReadBytes(dir / "LEVEL1.RAW"), ReadBytes(dir / "LEVEL1.LEV")}; }

  std::vector<std::string> Names(const Files& files) const {
    std::vector<std::string> names;
    if (files.lev) names.push_back("LEVEL1.LEV");
    if (files.raw) names.push_back("LEVEL1.RAW");
    return names;
  }

  TempDir dir;
};

TEST_F(SaveFaults, EveryHostCallOfTheSaveCommandFailsInTurn) {
  const Files saved = {ReadBytes(LevelFixture("varied.RAW")),
                       ReadBytes(LevelFixture("varied.LEV"))};
  const Files before_cases[] = {
      {std::string(440, '\x0B') + std::string(10, '\0'), ReadBytes(LevelFixture("new.LEV"))},
      {std::nullopt, std::nullopt},  // the first save of a new level
  };
  const std::size_t descriptors = OpenDescriptors();
  for (const Files& before : before_cases) {
    SCOPED_TRACE(before.raw ? "over the previous files" : "with no files yet");
    std::vector<std::string> script;
    {
      Prepare(before);
      FakePlatform platform;
      FileFaults faults(platform.files);
      ASSERT_EQ(platform.ExitStatusOf([] { RunCommand('S'); }), std::nullopt);
      ASSERT_EQ(OnDisk().raw, saved.raw);
      ASSERT_EQ(OnDisk().lev, saved.lev);
      script = faults.calls;
    }
    // Each file is in place once its rename is done; only its directory's sync follows.
    std::vector<std::size_t> renames;
    for (std::size_t k = 1; k <= script.size(); ++k)
      if (script[k - 1] == "rename") renames.push_back(k);
    ASSERT_EQ(renames.size(), 2u);
    // For each file: the checks of the old one, the temporary file opened, written, synced,
    // closed and renamed, then the directory synced.
    const std::vector<std::string> one_file =
        before.raw ? std::vector<std::string>{"lstat", "access", "open", "fchmod", "fsync",
                                              "close", "rename", "open", "fsync",  "close"}
                   : std::vector<std::string>{"lstat",  "open", "fsync", "close",
                                              "rename", "open", "fsync", "close"};
    std::vector<std::string> expected_calls = one_file;
    expected_calls.insert(expected_calls.end(), one_file.begin(), one_file.end());
    std::vector<std::string> calls;
    std::copy_if(script.begin(), script.end(), std::back_inserter(calls),
                 [](const auto& c) { return !c.starts_with("write"); });
    EXPECT_EQ(calls, expected_calls);

    for (std::size_t k = 1; k <= script.size(); ++k) {
      for (const auto& [error, number] : kFaults) {
        SCOPED_TRACE(script[k - 1] + " (call " + std::to_string(k) + ") failing with errno " +
                     std::to_string(error));
        Prepare(before);
        FakePlatform platform;
        FileFaults faults(platform.files);
        faults.FailCall(k, error);
        EXPECT_EQ(platform.ExitStatusOf([] { RunCommand('S'); }), number);
        const Files expected = {k > renames[0] ? saved.raw : before.raw,
                                k > renames[1] ? saved.lev : before.lev};
        const Files found = OnDisk();
        EXPECT_EQ(found.raw, expected.raw);
        EXPECT_EQ(found.lev, expected.lev);
        EXPECT_EQ(dir.Entries(), Names(expected));  // no temporary file
        EXPECT_EQ(OpenDescriptors(), descriptors);
      }
    }
  }
}

// The recovery copy, first claimed and then written over, with each host call failing in
// turn: the copy on disk is the old one or the new one, whole; no temporary name is left
// but where only its removal failed; the one descriptor kept is the held copy's.
TEST(RecoveryCopyFaults, EveryHostCallOfTheCopysWritesFailsInTurn) {
  TempDir dir;
  const std::string path = dir / "L.recovery";
  const std::string first(60, 'a'), second(60, 'b');
  const std::size_t descriptors = OpenDescriptors();
  std::vector<std::string> script;
  std::size_t first_calls = 0;  // the calls of the first write
  {
    PosixRecovery recovery;
    FileFaults faults(recovery.calls);
    std::string problem;
    ASSERT_EQ(recovery.WriteFile(path, first, true, problem), WriteOutcome::kWritten);
    first_calls = faults.calls.size();
    ASSERT_EQ(recovery.WriteFile(path, second, false, problem), WriteOutcome::kWritten);
    script = faults.calls;
  }
  std::vector<std::string> calls;
  std::copy_if(script.begin(), script.end(), std::back_inserter(calls),
               [](const auto& c) { return !c.starts_with("write"); });
  // Claimed: created, synced, locked, linked, the temporary name removed, the folder synced;
  // then written over the same way with a rename, and only then the first copy's descriptor
  // closed, which lets its lock go (the second's goes with its owner, past the calls).
  EXPECT_EQ(calls, (std::vector<std::string>{"open", "fsync", "flock", "link", "unlink", "open",
                                             "fsync", "close", "open", "fsync", "flock", "rename",
                                             "open", "fsync", "close", "close"}));
  const std::size_t links =
      1 +
      static_cast<std::size_t>(std::find(script.begin(), script.end(), "link") - script.begin());
  const std::size_t renames =
      1 +
      static_cast<std::size_t>(std::find(script.begin(), script.end(), "rename") - script.begin());
  for (std::size_t k = 1; k <= script.size(); ++k) {
    for (const int error : {ENOSPC, EIO}) {
      SCOPED_TRACE(script[k - 1] + " (call " + std::to_string(k) + ") failing with errno " +
                   std::to_string(error));
      std::filesystem::remove_all(dir.path());
      std::filesystem::create_directory(dir.path());
      {
        PosixRecovery recovery;
        FileFaults faults(recovery.calls);
        faults.FailCall(k, error);
        std::string problem;
        const WriteOutcome one = recovery.WriteFile(path, first, true, problem);
        const WriteOutcome two = one == WriteOutcome::kWritten
                                     ? recovery.WriteFile(path, second, false, problem)
                                     : WriteOutcome::kFailed;
        // Once linked or renamed, the copy is in place: what fails after that (the folder's
        // sync, the old descriptor's close) leaves it good.
        const bool one_fails = k <= links;
        const bool two_fails = k > first_calls && k <= renames;
        EXPECT_EQ(one, one_fails ? WriteOutcome::kFailed : WriteOutcome::kWritten);
        EXPECT_EQ(two, one_fails || two_fails ? WriteOutcome::kFailed : WriteOutcome::kWritten);
        if (one_fails || two_fails) {
          EXPECT_EQ(problem, std::strerror(error));
        }
        std::optional<std::string> expected;
        if (!one_fails) expected = two_fails ? first : second;
        EXPECT_EQ(ReadBytes(path), expected);
        std::vector<std::string> names = dir.Entries();
        // Only a failed removal of the claimed copy's temporary name leaves that name.
        if (script[k - 1] == "unlink" && k == links + 1) {
          ASSERT_EQ(names.size(), 2u);
          EXPECT_TRUE(names[0].starts_with(".L.recovery.")) << names[0];
          names.erase(names.begin());
        }
        EXPECT_EQ(names,
                  expected ? std::vector<std::string>{"L.recovery"} : std::vector<std::string>{});
        EXPECT_EQ(OpenDescriptors(), descriptors + (expected ? 1 : 0));  // the held copy
      }
      EXPECT_EQ(OpenDescriptors(), descriptors);
    }
  }
}

}  // namespace
}  // namespace tavro

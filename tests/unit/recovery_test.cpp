/*
 * These tests type keys into the whole editor, running on a fake platform, and compare what it
 * keeps and says about unsaved changes. Keys are queued with Type, ProgramEntry works through
 * them, and whenever the loop waits for more, the next idle step checks the state and types the
 * keys that go on or quit. Level files are real and lie in a temporary folder, while recovery
 * copies, the clock, locks and standard error belong to the fake. The level being edited is shared
 * by the whole process and can still be read after a run has ended. The last tests call the copy's
 * encoding, file names and ages directly, without an editor.
 */
#include "editor/recovery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>

#include "editor/program.h"
#include "files/recovery_copy.h"
#include "level/level.h"
#include "support/fake_platform.h"
#include "support/host_files.h"
#include "support/run_process.h"

namespace tavro {
namespace {

using testing::FakePlatform;
using testing::FakeRecovery;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The level an editor starts with when it has loaded nothing: dots in the cells and zero in the
// bytes after them.
LevelBytes NewLevel() {
  LevelBytes bytes{};
  std::fill(bytes.begin(), bytes.begin() + kCells, kDot);
  return bytes;
}

// The size is passed because a level may hold zero bytes, at which a plain C string would end.
std::string AsString(const LevelBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The editor on LEVEL1 in a folder of its own, run through the whole program: the recovery
// copies are the fake's, in memory.
class RecoveryTest : public ::testing::Test {
 protected:
  // What the user types on the command line, without the extension. Messages to the user name
  // this, while the copy belongs to the path with .RAW.
  std::string Name() const { return dir / "LEVEL1"; }
  std::string LevelPath() const { return Name() + ".RAW"; }
  // Slot 1 is the first name an editor tries; a higher slot is used when a copy of another editor
  // has the lower one.
  std::string CopyPath(unsigned slot = 1) const {
    return std::string(FakeRecovery::kFolder) + "/" + RecoveryFileName(LevelPath(), slot);
  }
  // Our copy, decoded; nothing when there is none.
  std::optional<RecoveryCopy> Copy(unsigned slot = 1) {
    const auto it = recovery().files.find(CopyPath(slot));
    if (it == recovery().files.end()) return std::nullopt;
    // Bytes that do not decode give nothing as well, so a test that asserts a copy also asserts
    // that it is well formed.
    return DecodeRecoveryCopy(it->second);
  }
  FakeRecovery& recovery() { return platform.recovery; }

  // Runs the program until it ends; its exit status.
  std::optional<int> RunEditor() {
    return platform.ExitStatusOf([&] { ProgramEntry({Name()}); });
  }
  // After the keys typed so far, once the loop has waited for more: `check`, then `next`.
  void ThenIdle(std::function<void()> check, std::string next) {
    // Both arguments are captured by value because the step runs long after this call has
    // returned. One idle wait uses up one step, so the calls of a test play in order, and the last
    // has to type keys that end the program.
    platform.idle_steps.push_back([this, check, next] {
      check();
      platform.Type(next);
    });
  }

  // The exact line for a copy in slot 1. It serves for standard error at the end of a run and for
  // the note kept ready for a signal.
  std::string KeptLine() const {
    return "unsaved changes to " + Name() + " are kept in " + CopyPath() +
           "; `tavro-level recover " + Name() + "` restores them\n";
  }

  TempDir dir;
  FakePlatform platform;
};

struct UnsavedCase {
  const char* what;
  std::string setup_file;  // LEVEL1.RAW before the run; empty for none
  std::string keys;        // before the closing Q
  bool unsaved;
};

// The title's marker and the copy follow the 450 bytes a save would write, and nothing else.
TEST_F(RecoveryTest, UnsavedFollowsTheLevelFileBytesThroughTheCommandTable) {
  LevelBytes other = NewLevel();
  other[3] = 7;
  // Unsaved means that the bytes differ from those last loaded or saved, not that a key changed
  // something. So 5 and then a dot on the same cell is clean again. In the last case the file has
  // 7 in byte 3, three steps of p lead there, and the dot makes the level equal to a new one, yet
  // it differs from the file and counts as unsaved.
  const UnsavedCase cases[] = {
      {"nothing done", "", "", false},
      {"cursor moves and selections", "", "mmph7n&e", false},
      {"a stamp", "", "5\r", true},
      {"a stamp of the code already there", "", "\x82\r", false},  // é selects 11, the dot
      {"a stamp, then the dot back", "", "5\r\x82\r", false},
      {"the Mok where it already is", "", ";", false},
      {"the Mok one cell on", "", "m;", true},
      {"a ghost one cell on", "", "p?", true},
      {"a stamp, then a save", "", "5\rs", false},
      {"a save, then a stamp", "", "s5\r", true},
      {"a load of other bytes", AsString(other), "l", false},
      {"a stamp, then a load", AsString(other), "5\rl", false},
      {"a load, then the new level's bytes stamped back", AsString(other), "lppp\x82\r", true},
  };
  for (const UnsavedCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    // Cases with an s leave a file behind, which would change what the next case starts from.
    std::filesystem::remove(LevelPath());
    if (!c.setup_file.empty()) WriteBytes(LevelPath(), c.setup_file);
    fresh.Type(c.keys);
    // Checks inside an idle step would pass unnoticed if the step never ran; this flag shows that
    // it did.
    bool checked = false;
    fresh.idle_steps.push_back([&] {
      checked = true;
      EXPECT_EQ(LevelUnsaved(), c.unsaved);
      const std::string title = fresh.titles.back();
      // Finding the text at position 0 tests how the title begins. The star has to stand directly
      // before the name, and be absent when nothing is unsaved.
      EXPECT_EQ(title.rfind("Tavro - " + std::string(c.unsaved ? "*" : "") + Name() + " - ", 0), 0u)
          << title;
      EXPECT_EQ(fresh.recovery.files.contains(CopyPath()), c.unsaved);
      fresh.Type("q");
    });
    // Without keys the Q is queued at once and the run may end before an idle wait. That case
    // therefore rests on the checks after the run, and the flag is not demanded of it.
    if (c.keys.empty()) fresh.Type("q");
    EXPECT_EQ(fresh.ExitStatusOf([&] { ProgramEntry({Name()}); }), 0);
    EXPECT_TRUE(checked || c.keys.empty());
    EXPECT_EQ(fresh.recovery.stderr_text, c.unsaved ? KeptLine() : "");
    EXPECT_EQ(fresh.stdout_bytes, "");
  }
}

TEST_F(RecoveryTest, TheCopyHoldsTheLevelAndWhatItBelongsToAfterEachKindOfChange) {
  // A fixed clock lets the time in the copy be compared exactly.
  recovery().now = 1'800'000'000;
  LevelBytes expected = NewLevel();
  platform.Type("m5\r");  // code 5 on 2,1
  ThenIdle(
      [&] {
        // One m goes from byte 0 to byte 22 and one p goes one byte on, so cell 2,1 is byte 22.
        expected[22] = 5;
        const auto copy = Copy();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->level, expected);
        EXPECT_EQ(copy->level_path, LevelPath());
        EXPECT_EQ(copy->pid, 4242);
        EXPECT_EQ(copy->boot, "b0075eed");  // the fake's boot and start of its own process
        EXPECT_EQ(copy->start, 1000);
        EXPECT_EQ(copy->time, 1'800'000'000);
        // The note is ready as soon as the copy exists, because there may be no chance to put it
        // together once a signal has arrived. A save empties it again, as the last step shows.
        EXPECT_EQ(recovery().signal_note, KeptLine());
        // The next change has to carry the later time, which shows that the copy was written anew
        // and not just kept.
        recovery().now += 60;
      },
      "pp<");  // ghost a on 2,3
  ThenIdle(
      [&] {
        // A ghost is stored as a position near the end of the level, so bytes 442 and 443 change
        // while the cell at 2,3 stays a dot.
        expected[442] = 12;
        expected[443] = 24;
        const auto copy = Copy();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->level, expected);
        EXPECT_EQ(copy->time, 1'800'000'060);
      },
      "s");
  ThenIdle(
      [&] {
        EXPECT_EQ(recovery().files.size(), 0u) << "a save removes the copy";
        EXPECT_EQ(recovery().signal_note, "");
        EXPECT_EQ(ReadBytes(LevelPath()), AsString(expected));
      },
      "q");
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_EQ(recovery().stderr_text, "");
}

// Three stamps are queued together and the copy is written once, when the keys have run out.
// Writing after each key would hold up fast typing on a slow disk.
TEST_F(RecoveryTest, NoCopyIsWrittenWhileKeysWait) {
  platform.Type("5\r5\rm\r");
  ThenIdle([&] { EXPECT_EQ(recovery().writes, 1); }, "q");
  EXPECT_EQ(RunEditor(), 0);
}

struct EndingCase {
  const char* what;
  std::function<void(FakePlatform&)> end;
  int status;
};

// Every ending that runs code says where the unsaved changes are, after its own output, and
// the copy then holds the level as the last frame showed it.
TEST_F(RecoveryTest, EveryEndingWithUnsavedChangesSaysWhereTheyAre) {
  // The first two endings press the same key and differ in when: one after an idle wait, with the
  // copy already written, the other in the same burst as the edit, so that the copy has to be
  // written on the way out.
  const EndingCase cases[] = {
      {"quit", [](FakePlatform& p) { p.Type("q"); }, 0},
      {"quit typed with the edits", [](FakePlatform& p) { p.Type("q"); }, 0},
      {"load of a missing file", [](FakePlatform& p) { p.Type("l"); }, 2},
      {"Ctrl-Break", [](FakePlatform& p) { p.PressCtrlBreak(); }, 255},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    fresh.Type("m3\r");
    // Here no idle step is queued, so there is no pause in which the copy could have been written.
    if (std::string(c.what) == "quit typed with the edits") {
      c.end(fresh);
    } else {
      fresh.idle_steps.push_back([&] { c.end(fresh); });
    }
    EXPECT_EQ(fresh.ExitStatusOf([&] { ProgramEntry({Name()}); }), c.status);
    // The failed load puts its own reason first, and both parts share one line.
    if (c.status == 2) {
      EXPECT_EQ(fresh.recovery.stderr_text,
                "cannot load " + LevelPath() + ": No such file or directory; " + KeptLine());
    } else {
      EXPECT_EQ(fresh.recovery.stderr_text, KeptLine());
    }
    const auto it = fresh.recovery.files.find(CopyPath());
    ASSERT_NE(it, fresh.recovery.files.end());
    LevelBytes expected = NewLevel();
    expected[22] = 3;
    EXPECT_EQ(DecodeRecoveryCopy(it->second)->level, expected);
  }
}

// Keys and load come in one burst, so no copy exists when the load begins, and by the time it
// fails the level in memory may be partly overwritten with 2s. The copy has to hold the level from
// before the load: 4 in the first byte and dots after it.
TEST_F(RecoveryTest, AShortFileLoadedHalfwayLeavesTheCopyAsTheLastFrameShowedIt) {
  WriteBytes(LevelPath(), std::string(100, '\x02'));
  platform.Type("4\rl");
  EXPECT_EQ(RunEditor(), 100);
  LevelBytes expected = NewLevel();
  expected[0] = 4;
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Copy()->level, expected);
  EXPECT_EQ(recovery().stderr_text,
            "cannot load " + LevelPath() + ": the file ends too soon; " + KeptLine());
}

// A failed L names the file and the reason beside where the edits are, in one line.
TEST_F(RecoveryTest, AFailedLoadNamesTheFileTheReasonAndTheCopy) {
  const std::string level = LevelPath();
  const std::string copy = CopyPath();
  const std::string restore = "; `tavro-level recover " + Name() + "` restores them\n";
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::string keys;
    bool recovery_on;
    int status;
    std::string said;
  };
  // The end of the line follows what became of the edits: kept with a way to restore them, none to
  // lose, or lost because copies are turned off. The start names the file and the reason in each
  // case.
  const Case cases[] = {
      {"missing, with edits", [] {}, "5\rl", true, 2,
       "cannot load " + level + ": No such file or directory; unsaved changes to " + Name() +
           " are kept in " + copy + restore},
      {"a directory", [&] { std::filesystem::create_directory(level); }, "5\rl", true, 5,
       "cannot load " + level + ": Is a directory; unsaved changes to " + Name() + " are kept in " +
           copy + restore},
      {"too short", [&] { WriteBytes(level, std::string(100, '\x02')); }, "5\rl", true, 100,
       "cannot load " + level + ": the file ends too soon; unsaved changes to " + Name() +
           " are kept in " + copy + restore},
      {"missing, nothing changed", [] {}, "l", true, 2,
       "cannot load " + level + ": No such file or directory; it had no unsaved changes\n"},
      {"missing, copies off", [] {}, "5\rl", false, 2,
       "cannot load " + level + ": No such file or directory; its unsaved changes are lost\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One case leaves a directory at this path and another a short file, so it is cleared before
    // each setup.
    std::filesystem::remove_all(level);
    c.setup();
    FakePlatform fresh;
    if (!c.recovery_on) fresh.recovery.folder_state = RecoveryFolder::State::kOff;
    fresh.Type(c.keys);
    EXPECT_EQ(fresh.ExitStatusOf([&] { ProgramEntry({Name()}); }), c.status);
    EXPECT_EQ(fresh.recovery.stderr_text, c.said);
    // Standard output has the error line alone, as it always had.
    char number[4];
    // The number is padded to three digits, so status 2 is printed as 002; with the closing zero
    // that fills the four bytes.
    std::snprintf(number, sizeof number, "%03d", c.status);
    // The address is matched by its form only, and the match covers the whole output, so one more
    // line would fail it.
    EXPECT_TRUE(std::regex_match(
        fresh.stdout_bytes,
        std::regex(std::string("Runtime error ") + number + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
        << fresh.stdout_bytes;
  }
}

TEST_F(RecoveryTest, StartingTellsOfAnEarlierCopyAndDoesNotLoadIt) {
  // 300 seconds back is what the line below calls 5 minutes ago. Process 77 neither holds a lock
  // nor runs in the fake, so the copy counts as left over.
  RecoveryCopy earlier{NewLevel(), LevelPath(), recovery().now - 300, 77};
  // The 9 makes this level differ from a new one, so that loading it by mistake would show in
  // CurrentLevelBytes.
  earlier.level[0] = 9;
  recovery().files[CopyPath()] = EncodeRecoveryCopy(earlier);
  // Copies of other levels are none of this editor's business.
  RecoveryCopy elsewhere{NewLevel(), "/elsewhere/LEVEL1.RAW", recovery().now, 78};
  recovery()
      .files[std::string(FakeRecovery::kFolder) + "/" + RecoveryFileName(elsewhere.level_path, 1)] =
      EncodeRecoveryCopy(elsewhere);
  platform.Type("q");
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_EQ(recovery().stderr_text, "unsaved changes to " + Name() +
                                        " from 5 minutes ago are kept in " + CopyPath() +
                                        "; `tavro-level recover " + Name() + "` restores them\n");
  EXPECT_EQ(CurrentLevelBytes(), NewLevel());
  // Telling of a copy does not use it up: both files are still there after the run.
  EXPECT_EQ(recovery().files.size(), 2u);
}

// One copy in use is reported with its process and without the restore command, since its editor
// still has the changes. With a second copy the line gives the count, the folder and the command
// that lists them.
TEST_F(RecoveryTest, StartingBesideALiveEditorOrSeveralCopiesSaysSo) {
  RecoveryCopy live{NewLevel(), LevelPath(), recovery().now - 7200, 77};
  recovery().files[CopyPath()] = EncodeRecoveryCopy(live);
  recovery().in_use.insert(CopyPath());
  {
    FakePlatform fresh;
    fresh.recovery.files = recovery().files;
    fresh.recovery.in_use = recovery().in_use;
    fresh.Type("q");
    EXPECT_EQ(fresh.ExitStatusOf([&] { ProgramEntry({Name()}); }), 0);
    EXPECT_EQ(fresh.recovery.stderr_text,
              Name() +
                  " is open in another editor (process 77), whose unsaved changes are "
                  "kept in " +
                  CopyPath() + "\n");
  }
  // The copy in slot 1 was encoded before this and stays two hours old. The new one in slot 2 is
  // 60 seconds old, so the line has to say 1 minute, the age of the newest.
  live.time = recovery().now - 60;
  recovery().files[CopyPath(2)] = EncodeRecoveryCopy(live);
  platform.Type("q");
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_EQ(recovery().stderr_text,
            "2 recovery copies of " + Name() + " are kept in " + FakeRecovery::kFolder +
                ", the newest from 1 minute ago; `tavro-level recover --list` shows them\n");
}

// Where no lock tells, the copy names its editor: one that still runs keeps it; the same pid
// after a reboot, or given to a later process, is another editor's, long gone.
TEST_F(RecoveryTest, WithoutALockACopyIsInUseWhileTheProcessItNamesRuns) {
  struct Case {
    const char* what;
    std::string boot;
    std::int64_t start;
    bool in_use;
  };
  // Boot and start both have to match the running process, which is 0a1b and 500. A start of 499
  // is one off and so belongs to another process, and a copy without a boot has nothing to
  // compare.
  const Case cases[] = {
      {"its editor runs", "0a1b", 500, true},
      {"a reboot since", "0a1c", 500, false},
      {"its pid given to a later process", "0a1b", 499, false},
      {"no boot named", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    // No name is put in in_use, so the lock says nothing and the answer rests on this entry alone.
    fresh.recovery.running[77] = {"0a1b", 500};
    RecoveryCopy copy{NewLevel(), LevelPath(), fresh.recovery.now - 60, 77, c.boot, c.start};
    fresh.recovery.files[CopyPath()] = EncodeRecoveryCopy(copy);
    fresh.Type("q");
    EXPECT_EQ(fresh.ExitStatusOf([&] { ProgramEntry({Name()}); }), 0);
    EXPECT_EQ(fresh.recovery.stderr_text,
              c.in_use ? Name() +
                             " is open in another editor (process 77), whose unsaved "
                             "changes are kept in " +
                             CopyPath() + "\n"
                       : "unsaved changes to " + Name() + " from 1 minute ago are kept in " +
                             CopyPath() + "; `tavro-level recover " + Name() + "` restores them\n");
  }
}

// A boot id the copy could not hold would make a copy no reader takes back: the copy is
// then written without it, known by its lock alone.
TEST_F(RecoveryTest, ABootIdOfAnotherFormIsLeftOutOfTheCopy) {
  // This replaces what the fake tells of the editor's own process. Capitals, a space and a slash
  // are outside the form the copy's boot line allows.
  recovery().running[4242] = {"Not A/Boot", 5};
  platform.Type("7\r");
  ThenIdle(
      [&] {
        const auto copy = Copy();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->level[0], 7);
        EXPECT_EQ(copy->boot, "");
      },
      "s");
  ThenIdle([] {}, "q");
  EXPECT_EQ(RunEditor(), 0);
}

// A second editor on the level, or a copy left by one that was killed, is never written
// over: this editor takes the next free name, and gives it back once its level is saved.
TEST_F(RecoveryTest, ACopyOfAnotherEditorIsNeverTouched) {
  // The other copy is both locked and first in line, so this editor has to go on to slot 2.
  const RecoveryCopy other{NewLevel(), LevelPath(), recovery().now, 77};
  const std::string theirs = EncodeRecoveryCopy(other);
  recovery().files[CopyPath()] = theirs;
  recovery().in_use.insert(CopyPath());
  platform.Type("7\r");
  ThenIdle(
      [&] {
        ASSERT_TRUE(Copy(2));
        EXPECT_EQ(Copy(2)->pid, 4242);
        EXPECT_EQ(Copy(2)->level[0], 7);
      },
      "s");
  ThenIdle([&] { EXPECT_FALSE(Copy(2)); }, "q");
  EXPECT_EQ(RunEditor(), 0);
  // The comparison is byte for byte, so rewriting the other copy with the same level but a new
  // time or process would fail too.
  EXPECT_EQ(recovery().files.at(CopyPath()), theirs);
}

// A file of the folder that is no copy to read is named once, and the copy beside it is
// still found.
TEST_F(RecoveryTest, AFileThatIsNoCopyIsNamedAndPassedOver) {
  // The name holds an escape sequence that clears a terminal. The message has to spell the escape
  // as the four characters \x1b, so that printing the name does not act on the screen.
  const std::string pipe = std::string(FakeRecovery::kFolder) + "/pipe\x1b[2J.recovery";
  recovery().skipped[pipe] = "not an ordinary file";
  // The entry in files puts the name in the folder's list; the one in skipped gives the reason
  // when it is read.
  recovery().files[pipe] = "";
  recovery().files[CopyPath()] =
      EncodeRecoveryCopy({NewLevel(), LevelPath(), recovery().now - 60, 77});
  platform.Type("q");
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_EQ(recovery().stderr_text, "recovery copy " + std::string(FakeRecovery::kFolder) +
                                        "/pipe\\x1b[2J.recovery skipped: not an ordinary file\n"
                                        "unsaved changes to " +
                                        Name() + " from 1 minute ago are kept in " + CopyPath() +
                                        "; `tavro-level recover " + Name() + "` restores them\n");
}

TEST_F(RecoveryTest, TurnedOffThereIsNoCopyAndNothingSaidButTheMarkerStays) {
  recovery().folder_state = RecoveryFolder::State::kOff;
  platform.Type("5\rq");
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_TRUE(recovery().files.empty());
  EXPECT_EQ(recovery().writes, 0);
  EXPECT_EQ(recovery().stderr_text, "");
  // The marker comes from comparing level bytes and needs no copy, so it appears although nothing
  // is kept.
  EXPECT_EQ(platform.titles.back().rfind("Tavro - *", 0), 0u);
}

// A folder that cannot be written, or a full disk, is said once; the editor goes on, saves,
// loads and ends exactly as it would with copies.
TEST_F(RecoveryTest, NoRoomForCopiesIsSaidOnceAndChangesNothingElse) {
  struct Fault {
    const char* what;
    std::function<void(FakeRecovery&)> make;
    std::string said;
  };
  // The two faults strike at different points. Without a usable folder the message names the
  // folder; with a full disk it names the copy that could not be written.
  const Fault faults[] = {
      {"folder", [](FakeRecovery& r) { r.folder_state = RecoveryFolder::State::kFailed; },
       "cannot keep a recovery copy of " + Name() + " in " + FakeRecovery::kFolder +
           ": Permission denied; editing goes on without one\n"},
      {"disk full", [](FakeRecovery& r) { r.fail_writes = true; },
       "cannot keep a recovery copy of " + Name() + " in " + CopyPath() +
           ": No space left on device; editing goes on without one\n"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    std::filesystem::remove(LevelPath());
    FakePlatform fresh;
    f.make(fresh.recovery);
    // Four edits in separate bursts give four occasions to write a copy, and the message may come
    // only once. The 7 on 3,1 is dropped by the load, which brings back the saved 5 and 6. The
    // cursor stays where it was, so the next m puts the 8 on 4,1.
    fresh.Type("5\r");
    fresh.idle_steps.push_back([&] { fresh.Type("m6\rs"); });
    fresh.idle_steps.push_back([&] { fresh.Type("m7\rl"); });
    fresh.idle_steps.push_back([&] { fresh.Type("m8\rq"); });
    EXPECT_EQ(fresh.ExitStatusOf([&] { ProgramEntry({Name()}); }), 0);
    EXPECT_EQ(fresh.recovery.stderr_text, f.said);
    EXPECT_TRUE(fresh.recovery.files.empty());
    EXPECT_EQ(fresh.console, "Thanks for using Tavro . e-mail : tavro@example.org\n");
    EXPECT_EQ(Level(1, 1), 5);  // the load brought back the save
    EXPECT_EQ(Level(2, 1), 6);
    EXPECT_EQ(Level(3, 1), kDot);
    EXPECT_EQ(Level(4, 1), 8);
  }
}

// The command in the line is one the user can paste into a shell as it stands.
TEST_F(RecoveryTest, TheRestoreCommandQuotesANameTheShellWouldSplit) {
  // The space would split the name into two words and the apostrophe would end a quoted one. So
  // the name is quoted, with the quote closed, an escaped apostrophe put in and the quote opened
  // again. The path earlier in the line is for reading and stays as it is.
  const std::string name = dir / "my level's";
  platform.Type("5\rq");
  EXPECT_EQ(platform.ExitStatusOf([&] { ProgramEntry({name}); }), 0);
  // CopyPath is built for LEVEL1, so the path for this name is put together here.
  const std::string copy =
      std::string(FakeRecovery::kFolder) + "/" + RecoveryFileName(name + ".RAW", 1);
  EXPECT_EQ(recovery().stderr_text, "unsaved changes to " + name + " are kept in " + copy +
                                        "; `tavro-level recover '" + dir.path() +
                                        "/my level'\\''s'` restores them\n");
}

TEST(RecoveryCopyFormat, RoundTripsAndRefusesAnythingElse) {
  // The path holds a space, a newline and a percent sign. Its length, 23 bytes, stands before it,
  // so a reader counts bytes and does not look for the end of a line.
  RecoveryCopy copy{NewLevel(), "/home/a b/\n%/LEVEL1.RAW", 1'766'580'000, 31337};
  // The last of the 450 bytes, set to the highest value, shows that the level is neither cut short
  // nor changed as text.
  copy.level[449] = 255;
  const std::string file = EncodeRecoveryCopy(copy);
  EXPECT_EQ(file.substr(0, 57), "tavro-recovery 1\npid 31337\ntime 1766580000\npath 23\n/home/");
  EXPECT_EQ(DecodeRecoveryCopy(file), copy);
  // The offsets follow from the lines before: the first line with its newline is 17 bytes, the pid
  // line ends at 26 and the path line runs from 43 to 50. "path 25" claims two bytes more than the
  // path has, so the parts no longer add up to the size of the file.
  const std::string broken[] = {
      "",
      file.substr(0, file.size() - 1),
      file + "x",
      "tavro-recovery 2" + file.substr(16),
      file.substr(0, 17) + "pid -1" + file.substr(26),
      file.substr(0, 17) + "pid x" + file.substr(26),
      file.substr(0, 43) + "path 25" + file.substr(50),
  };
  for (const std::string& b : broken) EXPECT_FALSE(DecodeRecoveryCopy(b)) << b;

  // The writer's boot and start, where the host told them.
  copy.boot = "6f1c2e9a-0b4d-4c8e-9a7f-3d2b1c0e5f64";
  copy.start = 98765;
  const std::string named = EncodeRecoveryCopy(copy);
  EXPECT_EQ(named.substr(0, 111),
            "tavro-recovery 1\npid 31337\nboot 6f1c2e9a-0b4d-4c8e-9a7f-3d2b1c0e5f64\nstart "
            "98765\ntime 1766580000\npath 23\n/home/");
  EXPECT_EQ(DecodeRecoveryCopy(named), copy);
  const std::size_t boot = named.find("boot "), start = named.find("start ");
  // The byte at start - 1 is the newline that ends the boot line, which keeps the lines around a
  // changed boot whole. Each entry has a single fault, so each refusal can be put down to one
  // rule. A boot without a start is refused, as the two are only of use together.
  const std::string broken_named[] = {
      named.substr(0, boot) + "boot 6F1C" + named.substr(start - 1),  // upper case
      named.substr(0, boot) + "boot \n" + named.substr(start),        // empty
      named.substr(0, boot) + "boot " + std::string(65, 'a') + named.substr(start - 1),
      named.substr(0, start) + named.substr(named.find("time ")),  // no start
      named.substr(0, start) + "start -1\n" + named.substr(named.find("time ")),
  };
  for (const std::string& b : broken_named) EXPECT_FALSE(DecodeRecoveryCopy(b)) << b;
  // The largest copy of all is within what a reader reads.
  copy.level_path = std::string(kMaxLevelPathBytes, 'p');
  copy.boot = std::string(kMaxBootBytes, 'f');
  // INT64_MAX has 19 digits, the longest a number that is not negative can be here.
  copy.pid = copy.start = copy.time = INT64_MAX;
  const std::string largest = EncodeRecoveryCopy(copy);
  // A line added to the format has to be allowed for in this limit, or a reader would skip the
  // largest copy as too large.
  EXPECT_LE(largest.size(), kMaxRecoveryCopyBytes);
  EXPECT_EQ(DecodeRecoveryCopy(largest), copy);
}

TEST(RecoveryCopyFormat, NamesTellLevelsOfOneNameApart) {
  const std::string a = RecoveryFileName("/one/LEVEL1.RAW", 1);
  EXPECT_TRUE(a.starts_with("LEVEL1.RAW."));
  EXPECT_TRUE(a.ends_with(".recovery"));
  // Between the level's name and the ending stand 16 characters that depend on the whole path, so
  // two folders with a LEVEL1.RAW each get copies of different names.
  EXPECT_EQ(a.size(), std::string("LEVEL1.RAW.").size() + 16 + std::string(".recovery").size());
  EXPECT_NE(a, RecoveryFileName("/two/LEVEL1.RAW", 1));
  // Slot 1 has no number in its name; slot 3 puts ".3" before the ending. The 9 is the length of
  // ".recovery".
  EXPECT_EQ(RecoveryFileName("/one/LEVEL1.RAW", 3), a.substr(0, a.size() - 9) + ".3.recovery");
  // Common file systems allow 255 bytes in a name. A level name of 300 has to be cut to leave room
  // for the rest, here with a slot of two digits.
  EXPECT_LE(RecoveryFileName("/" + std::string(300, 'x'), 99).size(), 255u);
}

TEST(RecoveryCopyFormat, Ages) {
  // Ages are rounded down to the largest whole unit: 7199 seconds are one second short of two
  // hours and read "1 hour". A time in the future, as after the clock was set back, reads as 0
  // seconds, and just the number 1 takes the singular.
  const std::pair<std::int64_t, const char*> cases[] = {
      {-5, "0 seconds"}, {1, "1 second"},   {59, "59 seconds"},       {60, "1 minute"},
      {7199, "1 hour"},  {7200, "2 hours"}, {86400 * 3 + 5, "3 days"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DescribeAge(seconds), text);
}

}  // namespace
}  // namespace tavro

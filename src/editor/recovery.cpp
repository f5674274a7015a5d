#include "editor/recovery.h"

#include <optional>
#include <string>
#include <vector>

#include "files/recovery_copy.h"
#include "level/level.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/recovery_host.h"
#include "platform/shown_text.h"

namespace tavro {

namespace {

// More editors than this on one level at once are not kept apart.
constexpr unsigned kSlots = 100;

struct Session {
  bool on = false;
  std::string name;  // as the user gave it, for the messages
  std::string folder;
  std::string level_path;  // StrFile2, absolute
  LevelBytes saved{};      // as last saved or loaded
  LevelBytes shown{};      // as the last frame showed it
  LevelBytes kept{};       // in our copy, when there is one
  bool has_copy = false;
  // Nothing to do until the level or its saved state changes: a failed write or removal is
  // not retried on every turn of the loop.
  bool settled = true;
  std::string copy_path;  // the name this editor has claimed; empty for none yet
  bool failure_said = false;
  bool loading = false;               // between the start of L and its end
  std::optional<ProcessStart> start;  // this process's, when the host can tell it
};

Session session;

RecoveryHost& Host() { return *InstalledPlatform().recovery; }

std::string Shown(const std::string& text) { return ShownText(text); }

// The name as the shell takes it back: quoted where it holds anything but plain characters.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789._/+-=,:@%") == std::string::npos;
  std::string shown = word.starts_with('-') ? "-- " : "";
  if (plain) return shown + word;
  shown += "'";
  for (const char c : word) shown += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return shown + "'";
}

std::string RestoreHint() {
  return "`tavro-level recover " + Shown(ShellWord(session.name)) + "` restores them";
}

std::string KeptLine() {
  return "unsaved changes to " + Shown(session.name) + " are kept in " + Shown(session.copy_path) +
         "; " + RestoreHint();
}

void SayFailureOnce(const std::string& where, const std::string& problem) {
  if (session.failure_said) return;
  session.failure_said = true;
  Host().WriteStderr("cannot keep a recovery copy of " + Shown(session.name) + " in " +
                     Shown(where) + ": " + problem + "; editing goes on without one\n");
}

// Writes the shown level into our copy, claiming a name first if we have none.
void WriteCopy() {
  if (session.level_path.size() > kMaxLevelPathBytes)
    return SayFailureOnce(session.folder, "the level's path is too long for a copy");
  RecoveryCopy copy{session.shown, session.level_path, Host().Now(), Host().ProcessId()};
  // Where the copies' file system keeps no locks, these tell whether this editor still runs.
  if (session.start) {
    copy.boot = session.start->boot;
    copy.start = session.start->ticks;
  }
  const std::string bytes = EncodeRecoveryCopy(copy);
  std::string problem;
  if (!session.copy_path.empty()) {
    if (Host().WriteFile(session.copy_path, bytes, false, problem) != WriteOutcome::kWritten)
      return SayFailureOnce(session.copy_path, problem);
  } else {
    for (unsigned slot = 1;; ++slot) {
      if (slot > kSlots) return SayFailureOnce(session.folder, "too many copies of this level");
      const std::string path = session.folder + "/" + RecoveryFileName(session.level_path, slot);
      const WriteOutcome outcome = Host().WriteFile(path, bytes, true, problem);
      if (outcome == WriteOutcome::kFailed) return SayFailureOnce(path, problem);
      if (outcome == WriteOutcome::kWritten) {
        session.copy_path = path;
        break;
      }
    }
  }
  session.kept = session.shown;
  session.has_copy = true;
  Host().SetSignalNote(KeptLine() + "\n");
}

void RemoveCopy() {
  std::string problem;
  if (!Host().RemoveFile(session.copy_path, problem))
    return SayFailureOnce(session.copy_path, problem);
  session.has_copy = false;
  session.copy_path.clear();
  Host().SetSignalNote("");
}

// Where the unsaved changes are, without the line's end; empty when nothing is unsaved or
// no copy holds them.
std::string WhereTheChangesAre() {
  if (!session.on || !LevelUnsaved() || !session.has_copy) return "";
  if (session.kept == session.shown) return KeptLine();
  return "the last changes to " + Shown(session.name) +
         " could not be kept; earlier unsaved ones are in " + Shown(session.copy_path) + "; " +
         RestoreHint();
}

// On every way out: the copy made current, and the user told where the changes are.
// Unlike DOS: [load-reason] a load that fails names its file and the reason too, in the same
// line, since the error number alone tells neither.
void SayWhereTheChangesAre() {
  KeepRecoveryCopy();
  std::string line = WhereTheChangesAre();
  if (session.loading) {
    std::string changes = line;
    if (changes.empty())
      changes = LevelUnsaved() ? "its unsaved changes are lost" : "it had no unsaved changes";
    line = "cannot load " + Shown(StrFile2) + ": " + LastFileFailure() + "; " + changes;
  }
  if (!line.empty()) Host().WriteStderr(line + "\n");
}

// The copies of our level that are already there, written by editors before us or beside us.
// A file of the folder that is no copy to read is named and passed over.
void TellOfEarlierCopies() {
  struct Earlier {
    RecoveryCopy copy;
    std::string path;
    bool in_use;
  };
  std::vector<Earlier> copies;  // the newest first
  for (const std::string& file : Host().FileNames(session.folder)) {
    if (!file.ends_with(kRecoverySuffix)) continue;
    const std::string path = session.folder + "/" + file;
    const CopyFile read = Host().ReadCopy(path, kMaxRecoveryCopyBytes);
    if (read.state == CopyFile::State::kSkipped)
      Host().WriteStderr("recovery copy " + ShownText(path) + " skipped: " + read.problem + "\n");
    const auto copy =
        read.state == CopyFile::State::kRead ? DecodeRecoveryCopy(read.bytes) : std::nullopt;
    if (!copy || copy->level_path != session.level_path) continue;
    Earlier earlier{*copy, path, CopyInUse(read, *copy, Host())};
    if (copies.empty() || copy->time > copies.front().copy.time)
      copies.insert(copies.begin(), std::move(earlier));
    else
      copies.push_back(std::move(earlier));
  }
  if (copies.empty()) return;
  const Earlier& newest = copies.front();
  const std::string age = DescribeAge(Host().Now() - newest.copy.time) + " ago";
  if (copies.size() > 1) {
    Host().WriteStderr(std::to_string(copies.size()) + " recovery copies of " +
                       Shown(session.name) + " are kept in " + ShownText(session.folder) +
                       ", the newest from " + age + "; `tavro-level recover --list` shows them\n");
  } else if (newest.in_use) {
    Host().WriteStderr(Shown(session.name) + " is open in another editor (process " +
                       std::to_string(newest.copy.pid) + "), whose unsaved changes are kept in " +
                       ShownText(newest.path) + "\n");
  } else {
    Host().WriteStderr("unsaved changes to " + Shown(session.name) + " from " + age +
                       " are kept in " + ShownText(newest.path) + "; " + RestoreHint() + "\n");
  }
}

}  // namespace

void ResetRecovery() {
  session = Session{};
  session.saved = session.shown = CurrentLevelBytes();
  SetLastWords(nullptr);
}

void StartRecovery(std::string_view name) {
  ResetRecovery();
  if (InstalledPlatform().recovery == nullptr) return;
  session.name = std::string(name);
  SetLastWords(SayWhereTheChangesAre);
  const RecoveryFolder folder = Host().Folder();
  if (folder.state == RecoveryFolder::State::kOff) return;
  if (folder.state == RecoveryFolder::State::kFailed)
    return SayFailureOnce(folder.path, folder.problem);
  session.on = true;
  session.folder = folder.path;
  session.level_path = Host().AbsolutePath(StrFile2);
  session.start = Host().StartOf(Host().ProcessId());
  // A boot id of any other form could not be read back: the copy is then known by its lock.
  if (session.start && !IsBootId(session.start->boot)) session.start.reset();
  TellOfEarlierCopies();
}

void NoteShownLevel() {
  const LevelBytes now = CurrentLevelBytes();
  if (now != session.shown) session.settled = false;
  session.shown = now;
}

void NoteLoadStarts() { session.loading = true; }

void NoteLevelSaved() {
  session.loading = false;
  session.saved = CurrentLevelBytes();
  session.settled = false;
}

bool LevelUnsaved() { return session.shown != session.saved; }

void KeepRecoveryCopy() {
  if (!session.on || session.settled) return;
  session.settled = true;
  if (LevelUnsaved()) {
    if (!session.has_copy || session.kept != session.shown) WriteCopy();
  } else if (session.has_copy) {
    RemoveCopy();
  }
}

}  // namespace tavro

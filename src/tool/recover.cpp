/*
 * Finds the recovery copies in the user's folder and lists them, removes them, or turns one back
 * into level files. Recover checks the options and then builds Copies, which reads the folder once
 * and keeps the decoded copies newest first. CopiesOf picks those of one level and Stale drops
 * those whose editor still runs, both handing on pointers into Copies::all, which must therefore
 * stay unchanged. Failures travel as exceptions, so a restored copy is removed only once its files
 * have been written.
 */
#include "tool/recover.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "files/binary_level.h"
#include "files/export_level.h"
#include "files/recovery_copy.h"
#include "level/level.h"
#include "platform/shown_text.h"
#include "posix/posix_recovery.h"
#include "tool/cli.h"
#include "tool/common/bounded_input.h"
#include "tool/common/input.h"
#include "tool/common/tool_error.h"
#include "tool/common/tool_platform.h"

namespace tavro::level_tool {

namespace {

constexpr std::string_view kHelp = R"HELP(Usage: tavro-level recover --list
       tavro-level recover NAME [-o FILE.RAW]
       tavro-level recover --discard NAME

While a level has changes that are not saved, the editor keeps them in a
recovery copy, so that quitting, a crash, a kill or a power cut cannot lose
them. The copies live in $XDG_STATE_HOME/tavro/ (~/.local/state/tavro/ when
XDG_STATE_HOME is not set), one for each level and editor; a save removes the
editor's copy. NAME is the name the editor was started with, from the same
folder: the level is NAME.RAW.

  --list      list the copies: the level, the copy's age, whether the editor
              that keeps it still runs, and how much it differs from the level
              file on disk
  NAME        write NAME.RAW and NAME.LEV from the newest copy of NAME,
              exactly as the editor's save writes them, then remove the copy
  -o FILE.RAW write the copy to the binary level file FILE.RAW instead, and
              keep the copy
  --discard NAME
              remove the copies of NAME

Each of these says on standard output what it wrote or removed.

A copy whose editor still runs is that editor's: recover refuses it with exit
status 2 (quit that editor, or save in it). The
folder must be your own and writable by you alone, or recover refuses it with
exit status 2; a file there that is not an ordinary file of yours, or is too
large for a copy, is named on standard error and passed over.
TAVRO_RECOVERY=0 turns the copies off in the editor; recover still finds those
already kept.

Options:
  -h, --help  show this help

Example:
  tavro-level recover LEVEL1
)HELP";

// One decoded copy. Whether its editor runs is determined once, when the folder is read, and not
// asked again before the copy is written or removed.
struct Found {
  std::string path;  // of the copy
  RecoveryCopy copy;
  bool running;  // its editor still runs (CopyInUse)
};

// The host, finding the copies' folder even where the editor has them turned off.
struct Copies {
  PosixRecovery host;
  std::string folder;
  std::vector<Found> all;  // newest first

  Copies() {
    // Hides TAVRO_RECOVERY from the host and passes every other variable through. It must be in
    // place before Folder() is called.
    host.getenv = [](const char* name) -> const char* {
      return std::strcmp(name, "TAVRO_RECOVERY") == 0 ? nullptr : std::getenv(name);
    };
    const RecoveryFolder f = host.Folder();
    // Without a usable folder the whole command stops here, the listing included.
    if (f.state != RecoveryFolder::State::kReady)
      throw ToolError(ShownText(f.path) + ": " + f.problem);
    folder = f.path;
    for (const std::string& name : host.FileNames(folder)) {
      if (!name.ends_with(kRecoverySuffix)) continue;
      const std::string path = folder + "/" + name;
      const CopyFile file = host.ReadCopy(path, kMaxRecoveryCopyBytes);
      // A file of the folder that is no ordinary file of the user's, or larger than any
      // copy, is never waited for nor read whole: it is named and passed over, and the
      // other copies are still found.
      if (file.state == CopyFile::State::kSkipped)
        host.WriteStderr("tavro-level: recovery copy " + ShownText(path) +
                         " skipped: " + file.problem + "\n");
      // Files in any other state than read are passed over; of these, only the skipped ones were
      // named above.
      if (file.state != CopyFile::State::kRead) continue;
      // A file whose bytes do not decode as a copy is left out without a message.
      if (const auto copy = DecodeRecoveryCopy(file.bytes))
        all.push_back({path, *copy, CopyInUse(file, *copy, host)});
    }
    // Recover relies on this order when it takes the first copy as the newest. Equal times are
    // settled by path, so the result does not depend on the order in which the folder lists its
    // files.
    std::sort(all.begin(), all.end(), [](const Found& a, const Found& b) {
      return a.copy.time != b.copy.time ? a.copy.time > b.copy.time : a.path < b.path;
    });
  }

  // Compares paths as exact strings, so the caller must pass the absolute form that the copies
  // record. The order of `all` is kept.
  std::vector<const Found*> Of(const std::string& level_path) const {
    std::vector<const Found*> found;
    for (const Found& f : all)
      if (f.copy.level_path == level_path) found.push_back(&f);
    return found;
  }
};

std::string Count(std::size_t n, std::string_view what) {
  if (n == 1) return "1 " + std::string(what);
  // "copy" makes "copies".
  if (what.ends_with('y'))
    return std::to_string(n) + " " + std::string(what.substr(0, what.size() - 1)) + "ies";
  return std::to_string(n) + " " + std::string(what) + "s";
}

// How the copy differs from the level file on disk now. The path line is the copy's, so
// only an ordinary file is read, and only as much of it as a level.
std::string Difference(const RecoveryCopy& copy) {
  std::error_code ec;
  // The form with an error code does not throw, so a path that cannot be examined does not end the
  // listing of the other copies.
  const auto status = std::filesystem::status(copy.level_path, ec);
  if (!std::filesystem::exists(status)) return "no level file on disk";
  if (!std::filesystem::is_regular_file(status))
    return "the level file on disk is not an ordinary file";
  std::string file;
  try {
    file = ReadBoundedInput(copy.level_path, kLevelFileBytes);
  } catch (const ToolError&) {
    // The error becomes part of this copy's line in the listing, and List goes on to the next
    // copy.
    return "the level file on disk cannot be read";
  }
  // The comparisons below index up to kLevelFileBytes, so a shorter file must leave here.
  if (file.size() < kLevelFileBytes) return "the level file on disk is too short";
  const auto differs = [&](std::size_t i) {
    // char may be signed: without the cast a byte of 0x80 or more would become negative and never
    // equal the copy's byte.
    return static_cast<std::uint8_t>(file[i]) != copy.level[i];
  };
  std::size_t cells = 0;
  for (std::size_t i = 0; i < kCells; ++i)
    if (differs(i)) ++cells;
  std::size_t starts = 0;
  // After the cells come the start positions, two bytes each. A position counts once even when
  // both its bytes differ, and reading i + 1 needs this part to have an even length.
  for (std::size_t i = kCells; i < kLevelFileBytes; i += 2)
    if (differs(i) || differs(i + 1)) ++starts;
  if (cells == 0 && starts == 0) return "the same as the level file on disk";
  return Count(cells, "cell") + " and " + Count(starts, "start position") +
         " differ from the level file on disk";
}

int List(Copies& copies, std::ostream& out) {
  if (copies.all.empty()) out << "no recovery copies in " << ShownText(copies.folder) << "\n";
  // Taken once, so that all the ages in the listing are measured from the same moment.
  const std::int64_t now = copies.host.Now();
  for (const Found& f : copies.all) {
    out << ShownText(f.copy.level_path) << ": from " << DescribeAge(now - f.copy.time)
        << " ago, editor " << f.copy.pid << (f.running ? " still running" : " ended") << ", "
        << Difference(f.copy) << "\n  " << ShownText(f.path) << "\n";
  }
  return 0;
}

// The copies of the level the editor would have called `name`, and the level's base name.
std::pair<std::vector<const Found*>, std::string> CopiesOf(Copies& copies,
                                                           const std::string& name) {
  // The editor's reading of the name is tried first, so for LEVEL1.RAW the path ending in
  // LEVEL1.RAW.RAW is looked up before the name is taken as a file name.
  std::vector<const Found*> found = copies.Of(copies.host.AbsolutePath(name + ".RAW"));
  // The level's file named in place of the editor's name.
  if (found.empty() && name.ends_with(".RAW")) {
    // Drops the four characters of ".RAW", so that Recover can add .RAW and .LEV itself:
    // LEVEL1.RAW gives the base LEVEL1.
    const std::string base = name.substr(0, name.size() - 4);
    found = copies.Of(copies.host.AbsolutePath(name));
    if (!found.empty()) return {found, base};
  }
  // From here on the list is never empty, which Stale needs for found.front() and Recover for
  // stale.front().
  if (found.empty())
    throw ToolError("no recovery copy of " + ShownText(name) + " in " + ShownText(copies.folder) +
                    "; 'tavro-level recover --list' shows the copies there are");
  return {found, name};
}

// The copies nobody is editing any more; refuses when a running editor has them all.
std::vector<const Found*> Stale(const std::vector<const Found*>& found, const std::string& name) {
  // Copies of running editors are left out one by one, so an older copy whose editor has ended can
  // still be used while another editor has the level open. The order stays newest first.
  std::vector<const Found*> stale;
  for (const Found* f : found)
    if (!f->running) stale.push_back(f);
  if (stale.empty())
    throw ToolError(ShownText(name) + " is still open in the editor (process " +
                    std::to_string(found.front()->copy.pid) +
                    "), which keeps its copy; save or quit there first");
  return stale;
}

void Remove(Copies& copies, const Found& f) {
  std::string problem;
  if (!copies.host.RemoveFile(f.path, problem)) throw ToolError(ShownText(f.path) + ": " + problem);
}

// Made by the editor's own save, so that the files are exactly what S would write, and in
// place together or not at all.
void Write(const Run& run, const RecoveryCopy& copy, const std::string& raw,
           const std::string* lev) {
  // SaveLevel and ExportLevel are handed on without a level or a file name, so the level, StrFile2
  // and StrFile1 must be set before the EditorOutput call that uses them. This replaces whatever
  // level the model held.
  SetLevelBytes(copy.level);
  StrFile2 = ShownOutput(raw);
  std::vector<std::pair<std::string, std::string>> files = {
      {raw, EditorOutput(StrFile2, SaveLevel, run)}};
  // A null `lev` means that only the binary file is wanted, as with -o.
  if (lev != nullptr) {
    StrFile1 = *lev;
    files.emplace_back(*lev, EditorOutput(StrFile1, ExportLevel, run));
  }
  // Both outputs are complete in memory by now, so a failure while producing the second has not
  // yet touched the first on disk.
  WriteOutputs(run, files);
}

}  // namespace

std::string_view RecoverHelp() { return kHelp; }

int Recover(const Run& run) {
  const CommandLine& line = run.line;
  std::ostream& out = run.out;
  const bool list = line.Has("list");
  if (list && (line.Has("discard") || line.Has("output")))
    throw UsageError("recover: --list goes alone");
  if (line.Has("discard") && line.Has("output"))
    throw UsageError("recover: --discard and -o do not go together");
  // One test for two mistakes: --list with a name, and no --list without one. The two sides are
  // equal in just those cases that are allowed.
  if (list != line.files.empty())
    throw UsageError(list ? "recover: --list takes no name" : "recover: no name given");
  if (line.files.size() > 1)
    throw UsageError("recover: one name only, not " + std::to_string(line.files.size()));

  // Built after the usage checks, so a wrong command line is reported without reading the folder.
  Copies copies;
  if (list) return List(copies, run.out);
  const std::string& name = line.files[0];
  const auto [found, base] = CopiesOf(copies, name);
  const std::vector<const Found*> stale = Stale(found, name);
  if (line.Has("discard")) {
    // Copies of editors still running are not in `stale` and stay. A removal that fails throws,
    // leaving the copies after it in place.
    for (const Found* f : stale) Remove(copies, *f);
    out << "removed " << Count(stale.size(), "recovery copy") << " of " << ShownText(name) << "\n";
    return 0;
  }
  // The newest among the copies whose editor has ended; a running editor may have a newer one.
  const Found& newest = *stale.front();
  if (const auto it = line.values.find("output"); it != line.values.end()) {
    RefuseBinaryOnTerminal(run, it->second, "a binary level file is");
    Write(run, newest.copy, it->second, nullptr);
    out << "wrote " << ShownText(it->second) << " from the recovery copy of " << ShownText(name)
        << ", which is kept\n";
    return 0;
  }
  const std::string raw = base + ".RAW", lev = base + ".LEV";
  Write(run, newest.copy, raw, &lev);
  // Must follow Write: if writing throws, the copy is still there for another try. Only the copy
  // that was restored goes, and older ones of the same level stay.
  Remove(copies, newest);
  out << "wrote " << ShownText(raw) << " and " << ShownText(lev)
      << " from the recovery copy, and removed the copy\n";
  return 0;
}

}  // namespace tavro::level_tool

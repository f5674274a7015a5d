#include "posix/posix_recovery.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/posix_folders.h"
#include "posix/posix_io.h"

namespace tavro {

namespace {

// The signal note, in two buffers: a new note goes into the one a signal handler is not
// reading, and one atomic store makes it the current one.
constexpr std::size_t kNoteSize = 8192;
struct Note {
  char text[kNoteSize];
  std::size_t size;
};
Note notes[2];
std::atomic<int> current_note{-1};

std::string Problem(int error) { return std::strerror(error); }

// A small file of the kernel's, read whole; nothing when it cannot be, or holds more than a
// page.
std::optional<std::string> SmallFile(const FileCalls& calls, const std::string& path) {
  const OwnedFd fd = OwnFd(calls, calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (!fd) return std::nullopt;
  std::string bytes(4096, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = calls.read(FdOf(fd), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == bytes.size()) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

// Why `folder` (after links) is not one the user may trust with copies; empty when it is.
std::string ForeignFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return Problem(errno);
  if (st.st_uid == ::geteuid() && (st.st_mode & 022) == 0) return {};
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  std::string owner = "uid " + std::to_string(st.st_uid);
  if (const passwd* user = ::getpwuid(st.st_uid))
    owner = std::string(user->pw_name) + " (" + owner + ")";
  return "the folder is owned by " + owner + " with mode " + mode +
         "; it must be your own and writable by you alone";
}

}  // namespace

RecoveryFolder PosixRecovery::Folder() {
  RecoveryFolder folder;
  if (const char* off = getenv("TAVRO_RECOVERY"); off != nullptr && std::strcmp(off, "0") == 0)
    return folder;
  if (const auto state = BaseFolder(getenv, "XDG_STATE_HOME", ".local/state")) {
    folder.path = *state + "/tavro";
  } else {
    folder.state = RecoveryFolder::State::kFailed;
    folder.path = "$XDG_STATE_HOME/tavro";
    folder.problem = "neither XDG_STATE_HOME nor HOME is set";
    return folder;
  }
  while (folder.path.size() > 1 && folder.path.ends_with("//")) folder.path.pop_back();
  if (const int error = MakeFolders(folder.path)) {
    folder.state = RecoveryFolder::State::kFailed;
    folder.problem = Problem(error);
    return folder;
  }
  // A folder that another user owns or may write to could hold copies planted by them; it
  // is not used at all.
  if (std::string foreign = ForeignFolder(folder.path); !foreign.empty()) {
    folder.state = RecoveryFolder::State::kFailed;
    folder.problem = std::move(foreign);
    return folder;
  }
  folder.state = RecoveryFolder::State::kReady;
  return folder;
}

// The folder made canonical where it exists, so that one level seen through two names of
// its folder is one level; a folder that does not exist is taken as it stands.
std::string PosixRecovery::AbsolutePath(std::string_view name) {
  std::string path(name);
  if (!path.starts_with('/')) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  char real[PATH_MAX];
  if (::realpath(folder.c_str(), real) == nullptr) return path;
  const std::string base = path.substr(slash + 1);
  return std::strcmp(real, "/") == 0 ? "/" + base : std::string(real) + "/" + base;
}

std::vector<std::string> PosixRecovery::FileNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

PosixRecovery::~PosixRecovery() { Release(); }

void PosixRecovery::Release() {
  held_.reset();
  held_path_.clear();
}

CopyFile PosixRecovery::ReadCopy(const std::string& path, std::size_t limit) {
  CopyFile file;
  // Without O_NONBLOCK a pipe would keep us waiting for a writer; a link is never followed.
  // Closing it lets go of the shared lock asked for below.
  const OwnedFd copy =
      OwnFd(calls,
            calls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0));
  const int fd = FdOf(copy);
  if (!copy) {
    if (errno == ENOENT) return file;
    file.state = CopyFile::State::kSkipped;
    file.problem = errno == ELOOP ? "a symbolic link" : Problem(errno);
    return file;
  }
  file.state = CopyFile::State::kSkipped;
  struct stat st {};
  if (calls.fstat(fd, &st) != 0) {
    file.problem = Problem(errno);
  } else if (!S_ISREG(st.st_mode)) {
    file.problem = "not an ordinary file";
  } else if (st.st_uid != ::geteuid()) {
    file.problem = "owned by another user (uid " + std::to_string(st.st_uid) + ")";
  } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
    file.problem = "too large for a recovery copy (" + std::to_string(st.st_size) + " bytes)";
  } else {
    // One byte more than the limit tells a file that grew since fstat.
    file.bytes.resize(limit + 1);
    std::size_t got = 0;
    while (got < file.bytes.size()) {
      const ssize_t n = calls.read(fd, file.bytes.data() + got, file.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n < 0) file.problem = Problem(errno);
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    file.bytes.resize(got);
    if (file.problem.empty() && got > limit) file.problem = "too large for a recovery copy";
    if (file.problem.empty()) {
      file.state = CopyFile::State::kRead;
      // Locked while an editor holds the copy; any other failure (a file system without
      // locks) leaves it to what the copy names of its writer (CopyInUse).
      file.in_use = calls.flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    }
  }
  if (file.state != CopyFile::State::kRead) file.bytes.clear();
  return file;
}

WriteOutcome PosixRecovery::WriteFile(const std::string& path, std::string_view bytes, bool claim,
                                      std::string& problem) {
  NewFile file;
  if (const int error = CreateBeside(calls, path, 0600, file)) {
    problem = Problem(error);
    return WriteOutcome::kFailed;
  }
  const WriteEnd written = WriteWhole(FdOf(file.fd), bytes.data(), bytes.size(), calls.write);
  if (written != WriteEnd::kWritten) {
    problem = Problem(written == WriteEnd::kFailed ? errno : EIO);
    Discard(calls, file);
    return WriteOutcome::kFailed;
  }
  const PlaceEnd end = PutInPlace(
      calls, file, {.how = claim ? Placement::kClaim : Placement::kReplace, .hold_lock = true});
  if (end.taken) return WriteOutcome::kTaken;
  if (!end.in_place) {
    problem = Problem(end.error);
    return WriteOutcome::kFailed;
  }
  // In place and locked through file.fd. Only the folder's sync may have failed: the copy is
  // then as durable as the folder lets it be, and still the best there is.
  Release();
  held_ = std::move(file.fd);
  held_path_ = path;
  return WriteOutcome::kWritten;
}

bool PosixRecovery::RemoveFile(const std::string& path, std::string& problem) {
  if (calls.unlink(path.c_str()) != 0 && errno != ENOENT) {
    problem = Problem(errno);
    return false;
  }
  if (path == held_path_) Release();
  return true;
}

std::int64_t PosixRecovery::ProcessId() { return ::getpid(); }

std::optional<ProcessStart> PosixRecovery::StartOf(std::int64_t pid) {
  if (pid <= 0) return std::nullopt;
  const auto boot = SmallFile(calls, "/proc/sys/kernel/random/boot_id");
  const auto stat = SmallFile(calls, "/proc/" + std::to_string(pid) + "/stat");
  if (!boot || !stat || boot->empty() || boot->back() != '\n') return std::nullopt;
  // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses, so the fields are
  // counted from the last ')'. The start is field 22, the 20th after the name.
  const std::size_t name_end = stat->rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(*stat).substr(name_end + 1);
  for (int field = 3; field < 22; ++field) {
    const std::size_t blank = rest.find(' ', 1);
    if (blank == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(blank);
  }
  if (!rest.starts_with(' ')) return std::nullopt;
  rest.remove_prefix(1);
  std::int64_t ticks = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), ticks);
  if (error != std::errc() || end == rest.data() ||
      (end != rest.data() + rest.size() && *end != ' ' && *end != '\n'))
    return std::nullopt;
  return ProcessStart{boot->substr(0, boot->size() - 1), ticks};
}

std::int64_t PosixRecovery::Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

void PosixRecovery::WriteStderr(std::string_view text) { (void)WriteAll(STDERR_FILENO, text); }

void PosixRecovery::SetSignalNote(std::string_view text) {
  const int next = current_note.load() == 0 ? 1 : 0;
  const std::size_t size = std::min(text.size(), kNoteSize);
  std::memcpy(notes[next].text, text.data(), size);
  notes[next].size = size;
  current_note.store(size == 0 ? -1 : next);
}

void WriteSignalNote() {
  const int i = current_note.load();
  if (i < 0) return;
  (void)WriteAll(STDERR_FILENO, std::string_view(notes[i].text, notes[i].size));
}

}  // namespace tavro

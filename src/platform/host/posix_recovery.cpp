/*
 * Finds and makes the folder for recovery copies, works on the files in it, and answers questions
 * about processes and time, all through POSIX calls. WriteFile takes a copy through a temporary
 * file in the target's folder: bytes, fsync, close, then link or rename. Folder, WriteFile and
 * RemoveFile hand failures back with a text for the user. Apart from that, SetSignalNote prepares
 * a text that WriteSignalNote prints later; the two share only the static buffers and the atomic
 * index.
 */
#include "platform/host/posix_recovery.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/posix_folders.h"
#include "platform/host/posix_io.h"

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

int SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Some file systems cannot sync a folder and answer EINVAL, which counts as success here. The
  // error is saved before close can change errno.
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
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
  // Only the folder is resolved: the last part stays as given, even where it is a link, and need
  // not exist.
  const std::string base = path.substr(slash + 1);
  // For the root, realpath gives "/", and joining with another slash would make "//name".
  return std::strcmp(real, "/") == 0 ? "/" + base : std::string(real) + "/" + base;
}

std::vector<std::string> PosixRecovery::FileNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    // Skips "." and "..", and also WriteFile's temporaries, whose names begin with a dot.
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

std::optional<std::string> PosixRecovery::ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char block[4096];
  while (true) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

WriteOutcome PosixRecovery::WriteFile(const std::string& path, std::string_view bytes, bool claim,
                                      std::string& problem) {
  // Hidden, and named after our process, so that no other writer and no listing meets it.
  const std::string folder = FolderOf(path);
  // For /a/tavro/x and process 42 this is /a/tavro/.x.42.tmp. Sharing the folder keeps both names
  // on one file system, which link and rename need.
  const std::string temporary =
      folder + "/." + path.substr(folder.size() + 1) + "." + std::to_string(::getpid()) + ".tmp";
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    problem = Problem(errno);
    return WriteOutcome::kFailed;
  }
  int error = 0;
  if (!WriteAll(fd, bytes)) error = errno != 0 ? errno : EIO;
  // The bytes must reach the disk before the final name points to them, or a power cut could leave
  // that name on an incomplete file.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  WriteOutcome outcome = WriteOutcome::kWritten;
  if (error == 0) {
    if (claim) {
      // Unlike rename, link never replaces an existing name, so of two processes claiming one path
      // only one succeeds. The other gets kTaken, with `problem` left alone.
      if (::link(temporary.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST)
          outcome = WriteOutcome::kTaken;
        else
          error = errno;
      } else {
        error = SyncFolder(folder);
      }
    } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
      error = errno;
    }
  }
  // After a link the file has two names and the temporary one must go; after a successful rename
  // it is gone already.
  if (claim || error != 0) ::unlink(temporary.c_str());
  if (error != 0) {
    problem = Problem(error);
    return WriteOutcome::kFailed;
  }
  return outcome;
}

bool PosixRecovery::RemoveFile(const std::string& path, std::string& problem) {
  // A file that is already missing counts as removed.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  problem = Problem(errno);
  return false;
}

// A process we may not signal still runs; only "no such process" says it has ended.
bool PosixRecovery::ProcessRunning(std::int64_t pid) {
  // To kill, 0 and negative numbers mean process groups, and a larger value would not survive the
  // cast to pid_t.
  if (pid <= 0 || pid > INT_MAX) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

std::int64_t PosixRecovery::ProcessId() { return ::getpid(); }

std::int64_t PosixRecovery::Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

void PosixRecovery::WriteStderr(std::string_view text) { (void)WriteAll(STDERR_FILENO, text); }

void PosixRecovery::SetSignalNote(std::string_view text) {
  // Buffer 0 is filled when the index is -1 or 1, buffer 1 when it is 0.
  const int next = current_note.load() == 0 ? 1 : 0;
  const std::size_t size = std::min(text.size(), kNoteSize);
  std::memcpy(notes[next].text, text.data(), size);
  notes[next].size = size;
  // Stored last, so a signal during the copy still finds the former note whole. An empty text
  // stores -1, and WriteSignalNote then prints nothing.
  current_note.store(size == 0 ? -1 : next);
}

void WriteSignalNote() {
  const int i = current_note.load();
  if (i < 0) return;
  (void)WriteAll(STDERR_FILENO, std::string_view(notes[i].text, notes[i].size));
}

}  // namespace tavro

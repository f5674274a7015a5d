#pragma once
// The recovery copies on a POSIX host. They live in $XDG_STATE_HOME/tavro, or in
// ~/.local/state/tavro when XDG_STATE_HOME is not set to an absolute path; TAVRO_RECOVERY=0
// turns them off. The folder is made private to the user (0700), the copies too (0600).
//
// The folder must be the user's own, and writable by no one else, after following links: in
// any other, another user could plant copies, so it is refused.
//
// A copy is written under a new temporary name in the folder, flushed to the disk, and then
// put in place: renamed over the old copy, or, for a new one, linked under its name, which
// fails where another process already has that name. So a copy on disk is always whole, and
// once the write has returned it survives a crash of the editor, a kill, or a power cut.
//
// The editor holds an advisory lock (flock) on its current copy through an open descriptor
// for as long as it runs; the lock is taken before the copy is put in place. A reader asks
// for a shared lock: refused, the copy's editor still runs. The kernel drops the lock when
// the process ends however it ends, so a copy left by a crash, a reboot, or an editor in
// another process id namespace is free. Copies of earlier versions, which held no lock, are
// free too.
//
// Where the file system keeps no locks (flock fails with ENOLCK, EINVAL or ENOTSUP: NFS
// without its lock service), the copy is kept unlocked, and its editor is known by what the
// copy names (StartOf): the boot's id (/proc/sys/kernel/random/boot_id), the pid, and the
// process's start in clock ticks since the boot (field 22 of /proc/PID/stat). After a reboot
// the boot differs, and a later process given the same pid started at another time.

#include <atomic>
#include <cstdlib>
#include <optional>

#include <unistd.h>

#include "platform/recovery_host.h"
#include "posix/posix_folders.h"
#include "posix/posix_io.h"

namespace tavro {

class PosixRecovery final : public RecoveryHost {
 public:
  PosixRecovery() = default;
  ~PosixRecovery() override;  // lets go of our copy's lock
  PosixRecovery(const PosixRecovery&) = delete;
  PosixRecovery& operator=(const PosixRecovery&) = delete;

  RecoveryFolder Folder() override;
  std::string AbsolutePath(std::string_view name) override;
  std::vector<std::string> FileNames(const std::string& folder) override;
  CopyFile ReadCopy(const std::string& path, std::size_t limit) override;
  WriteOutcome WriteFile(const std::string& path, std::string_view bytes, bool claim,
                         std::string& problem) override;
  bool RemoveFile(const std::string& path, std::string& problem) override;
  std::int64_t ProcessId() override;
  std::optional<ProcessStart> StartOf(std::int64_t pid) override;
  std::int64_t Now() override;
  void WriteStderr(std::string_view text) override;
  void SetSignalNote(std::string_view text) override;

  // The environment, as getenv reads it; tests give their own.
  GetEnv getenv = [](const char* name) { return std::getenv(name); };
  // The host calls the copies are read and written with; tests make them fail.
  FileCalls calls = SystemFileCalls();

 private:
  void Release();

  OwnedFd held_;  // our current copy's, which holds its lock
  std::string held_path_;
};

// Writes the signal note on standard error. Safe in a signal handler.
void WriteSignalNote();

}  // namespace tavro

#pragma once
// The recovery copies on a POSIX host. They live in $XDG_STATE_HOME/tavro, or in
// ~/.local/state/tavro when XDG_STATE_HOME is not set to an absolute path; TAVRO_RECOVERY=0
// turns them off. The folder is made private to the user (0700), the copies too (0600).
//
// A copy is written under a temporary name in the folder, flushed to the disk, and then put
// in place: renamed over the old copy, or, for a new one, linked under its name, which fails
// where another process already has that name. So a copy on disk is always whole, and once
// the write has returned it survives a crash of the editor, a kill, or a power cut.

#include <atomic>
#include <cstdlib>

#include "platform/host/posix_folders.h"
#include "platform/recovery.h"

namespace tavro {

class PosixRecovery final : public RecoveryHost {
 public:
  RecoveryFolder Folder() override;
  std::string AbsolutePath(std::string_view name) override;
  std::vector<std::string> FileNames(const std::string& folder) override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  WriteOutcome WriteFile(const std::string& path, std::string_view bytes, bool claim,
                         std::string& problem) override;
  bool RemoveFile(const std::string& path, std::string& problem) override;
  bool ProcessRunning(std::int64_t pid) override;
  std::int64_t ProcessId() override;
  std::int64_t Now() override;
  void WriteStderr(std::string_view text) override;
  void SetSignalNote(std::string_view text) override;

  // The environment, as getenv reads it; tests give their own.
  GetEnv getenv = [](const char* name) {
    return std::getenv(name);
  };
};

// Writes the signal note on standard error. Safe in a signal handler.
void WriteSignalNote();

}  // namespace tavro

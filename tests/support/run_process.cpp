/*
 * Forks a child, rewires its standard descriptors and environment, and replaces it with the
 * requested program. Meanwhile the parent drains the output pipes with poll until they reach end
 * of file or the deadline passes, then reaps the child and sorts its end into status, signal or
 * timeout. The temporary directories used as default XDG folders belong to the parent's call, so
 * they outlast the child and go when the result is returned.
 */
#include "support/run_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavro::testing {

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  // No program a test runs keeps its recovery copies or its caches in the user's own folders.
  std::optional<TempDir> state;
  // An entry in options.env counts even when it holds no value: the caller then gets the variable
  // unset, not a temporary folder.
  if (!options.env.contains("XDG_STATE_HOME")) state.emplace();
  std::optional<TempDir> cache;
  if (!options.env.contains("XDG_CACHE_HOME")) cache.emplace();
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  if (options.stdout_to == Stdout::kDeadPipe) {
    close(out_pipe[0]);  // the reader is gone before the first write
    out_pipe[0] = -1;
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // As a shell starts a program: SIGPIPE at its default, which ends the program.
    signal(SIGPIPE, SIG_DFL);
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, STDIN_FILENO);
    if (null_in != STDIN_FILENO) close(null_in);
    dup2(err_pipe[1], STDERR_FILENO);
    if (options.stdout_to == Stdout::kDevFull) {
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0) _exit(127);
      dup2(full, STDOUT_FILENO);
      close(full);
    } else {
      dup2(out_pipe[1], STDOUT_FILENO);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Already -1 for kDeadPipe, where the parent closed the reading end before the fork.
    if (out_pipe[0] >= 0) close(out_pipe[0]);
    close(err_pipe[0]);
    // Last, so that no descriptor opened here takes its place.
    if (options.stdout_to == Stdout::kClosed) close(STDOUT_FILENO);
    // This comes before execv, so a relative argv[0] is looked up from the new directory.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
    if (state) setenv("XDG_STATE_HOME", state->path().c_str(), 1);
    if (cache) setenv("XDG_CACHE_HOME", cache->path().c_str(), 1);
    // Applied after the two defaults. A failure from here on can be told to the parent only
    // through exit status 127.
    for (const auto& [name, value] : options.env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its own writing ends: a pipe reports end of file only when no writer is
  // left, so the loop below would otherwise run to the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (options.stdout_to != Stdout::kCaptured && out_pipe[0] >= 0) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  ProcessResult result;
  // poll passes over a negative descriptor.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = out_pipe[0] >= 0 ? 2 : 1;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeout_seconds);
  bool killed = false;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Durations are cut to whole milliseconds, so less than one millisecond left counts as
    // expired. Output read so far stays in the result.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up sets revents too, so read gets to return 0 and the pipe is counted as finished.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  // Also needed after SIGKILL, since a child that is not waited for stays behind as a zombie.
  waitpid(pid, &status, 0);
  result.timed_out = killed;
  // A child that exits by itself just as the deadline strikes keeps status -1 and signal 0, with
  // timed_out set.
  if (WIFEXITED(status) && !killed) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavro-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X characters in place, so the string must be
  // writable.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests take write permission away; give it back so the tree can go.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavro::testing

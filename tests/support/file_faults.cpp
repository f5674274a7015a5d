/*
 * Swaps functions in a FileCalls for lambdas that record the call, look up the fault planned for
 * its number, then fail, alter or forward it. A fault must be planned before its call is made. The
 * lambdas point to this object, so the destructor puts the saved functions back.
 */
#include "support/file_faults.h"

#include <algorithm>
#include <cerrno>

namespace tavro::testing {

template <typename R, typename... A>
void FileFaults::Wrap(std::function<R(A...)>& call, const char* name) {
  // The capture copies the present function before the assignment replaces it, so the wrapper
  // calls that one and not itself.
  call = [this, real = call, name](A... args) -> R {
    if (const Fault f = Record(name); f.error != 0) {
      errno = f.error;
      return R(-1);
    }
    return real(args...);
  };
}

FileFaults::FileFaults(FileCalls& taken) : calls_(taken), saved_(taken) {
  FileCalls& c = taken;
  Wrap(c.open, "open");
  c.fstat = [this, real = c.fstat](int fd, struct stat* st) {
    const Fault f = Record("fstat");
    if (f.error != 0) {
      errno = f.error;
      return -1;
    }
    const int result = real(fd, st);
    if (result == 0 && f.size) st->st_size = *f.size;
    return result;
  };
  Wrap(c.fchmod, "fchmod");
  Wrap(c.fsync, "fsync");
  Wrap(c.stat, "stat");
  Wrap(c.lstat, "lstat");
  Wrap(c.readlink, "readlink");
  Wrap(c.access, "access");
  Wrap(c.rename, "rename");
  Wrap(c.link, "link");
  Wrap(c.flock, "flock");
  Wrap(c.unlink, "unlink");
  Wrap(c.mkdir, "mkdir");
  Wrap(c.rmdir, "rmdir");
  Wrap(c.syncfs, "syncfs");
  Wrap(c.exchange, "exchange");
  // A descriptor is gone after close even when close reports an error.
  c.close = [this, real = c.close](int fd) {
    const int result = real(fd);
    if (const Fault f = Record("close"); f.error != 0) {
      errno = f.error;
      return -1;
    }
    return result;
  };
  c.write = [this, real = c.write](int fd, const void* bytes, std::size_t count) -> ssize_t {
    const Fault f = Record("write " + std::to_string(count));
    if (f.error != 0) {
      errno = f.error;
      return -1;
    }
    // Without a planned limit, min leaves count alone; with a limit of 100, a write of 440 is
    // recorded as 440 but passes on 100.
    return real(fd, bytes, std::min(count, f.limit));
  };
  c.read = [this, real = c.read](int fd, void* into, std::size_t count) -> ssize_t {
    const Fault f = Record("read " + std::to_string(count));
    if (f.error != 0) {
      errno = f.error;
      return -1;
    }
    return real(fd, into, std::min(count, f.limit));
  };
}

FileFaults::~FileFaults() { calls_ = saved_; }

// The first setting for n creates its Fault, so several can share one call; an error wins, being
// checked first.
void FileFaults::FailCall(std::size_t n, int error) { faults_[n].error = error; }

void FileFaults::ShortenCall(std::size_t n, std::size_t bytes) { faults_[n].limit = bytes; }

void FileFaults::TellSize(std::size_t n, off_t size) { faults_[n].size = size; }

FileFaults::Fault FileFaults::Record(std::string call) {
  calls.push_back(std::move(call));
  // The call is already in the list, so size() is its number, counted from 1.
  const auto it = faults_.find(calls.size());
  return it == faults_.end() ? Fault{} : it->second;
}

}  // namespace tavro::testing

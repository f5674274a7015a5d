#include "posix/posix_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "posix/posix_io.h"

namespace tavro {

void GuardStandardStreams() {
  // The console never fails and the exit status is the program's own, wherever the output
  // goes; the X connection's socket gets the same treatment.
  std::signal(SIGPIPE, SIG_IGN);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open by now, so open takes this descriptor. Should /dev/null be
    // missing, the stream stays closed and its text is lost, as on a closed terminal.
    (void)open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

std::uint8_t* HeapProcess::Allocate(std::size_t size) {
  return static_cast<std::uint8_t*>(std::malloc(size));
}

void HeapProcess::Release(std::uint8_t* block, std::size_t) { std::free(block); }

// A standard output that refuses the bytes has nowhere left to be reported.
void PosixProcess::WriteStdout(std::string_view bytes) { (void)WriteAll(STDOUT_FILENO, bytes); }

// _exit, not exit: the program's end flushes and closes nothing of its own, and the
// operating system takes back the window and the open files.
void PosixProcess::Exit(int status) {
#ifdef __SANITIZE_ADDRESS__
  // In a build with the memory checker, _exit would skip the leak check it makes at a normal
  // exit. Every way out but Ctrl-C in the terminal (a signal handler, where the check cannot
  // run) comes here, the fatal errors included.
  __lsan_do_leak_check();
#endif
  _exit(status & 0xFF);
}

}  // namespace tavro

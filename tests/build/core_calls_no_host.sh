#!/usr/bin/env bash
# Fails when an object of the core library calls SDL or the POSIX calls that only the host
# layer may make. Usage: core_calls_no_host.sh LIBRARY
set -euo pipefail
posix='open|openat|creat|read|write|pread|pwrite|close|fsync|fdatasync|rename|renameat|unlink'
posix+='|unlinkat|stat|fstat|lstat|fstatat|mkdir|mkstemp|getpid|kill|signal|sigaction|_exit'
posix+='|isatty|poll|select|dup|dup2|pipe|fork|execve|execvp|mmap|munmap|ioctl|fcntl|getenv'
calls=$(nm -u "$1" | awk '{print $NF}' | grep -E "^(SDL_.*|(${posix})(@.*)?)$" || true)
if [ -n "$calls" ]; then
  echo "the core calls the host directly:" $calls >&2
  exit 1
fi
echo "$1: no SDL or POSIX call"

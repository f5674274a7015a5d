#!/usr/bin/env bash
# Sets Tavro up (packages, builds) and runs every test: the whole suite, the same suite again
# in the sanitized build, then the fuzz targets for a minute each.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/tools/setup.sh" test
jobs=$(nproc)

ctest --test-dir "$here/build" --output-on-failure -j "$jobs"

# Every sanitizer report ends its process at once with status 86, which no test accepts:
# the unit tests' own process fails its test, and the end-to-end harness also fails a test
# whose editor printed a report. The program ends through _exit, which would skip the leak
# check of a normal exit, so in this build it runs the check itself first (posix_process.cpp).
asan=(halt_on_error=1 exitcode=86 detect_leaks=1 detect_stack_use_after_return=1
      check_initialization_order=1)
export ASAN_OPTIONS=$(IFS=:; echo "${asan[*]}")
export UBSAN_OPTIONS=halt_on_error=1:exitcode=86:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0
ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs"
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

ctest --test-dir "$here/build-fuzz" --output-on-failure -j "$jobs"

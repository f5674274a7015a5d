#!/usr/bin/env bash
# Sets Tavro up (packages, build) and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/tools/setup.sh" test
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)"

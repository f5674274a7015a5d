#!/usr/bin/env bash
# Measures Tavro on this machine and prints one Markdown table: the benchmarks of the core
# beside floors measured in the same run, then the whole program in a real window under Xvfb
# (start-up and memory beside Tiled's, key to screen, idle processor time). Installs what is
# missing (Tiled and Xvfb among it) and builds first. Takes about two minutes.
# Usage: bench/run.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/tools/setup.sh" bench
exec python3 "$here/bench/measure.py" "$here/build"

#!/usr/bin/env bash
# Measures Tavro on this machine and prints one Markdown table: the benchmarks of the core
# beside floors measured in the same run, then the whole program in a real window under Xvfb
# beside a bare Xlib window and a minimal SDL2 program (start-up to the mapped window and to
# its first pixels, key to screen, memory, idle processor time and wake-ups). Installs what is
# missing and builds first. Takes about fifteen minutes.
# Usage: bench/run.sh [BEFORE_TAVRO]   (another build of the editor, measured in the same runs)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/tools/setup.sh" bench
exec python3 "$here/bench/measure.py" "$here/build" "$@"

#!/usr/bin/env bash
# Sets Tavro up (packages, build) and starts the editor: ./run.sh NAME
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The editor with no level edits nothing: say what to type before setting anything up.
if [ $# -ne 1 ]; then
  cat >&2 <<'USAGE'
Usage: ./run.sh NAME    installs what is missing, builds, and edits the level NAME.RAW
Try a level:            ./run.sh examples/LEVEL1   (then press L to load it)
Begin one of your own:  build/src/tool/tavro-level new LEVEL4 && ./run.sh LEVEL4
                        (tavro-level is there once ./run.sh has built it)
USAGE
  exit 2
fi
"$here/tools/setup.sh" run
exec "$here/build/src/tavro" "$@"

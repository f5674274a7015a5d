#!/usr/bin/env bash
# Sets Tavro up (packages, build) and starts the editor: ./run.sh NAME
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/tools/setup.sh" run
exec "$here/build/src/tavro" "$@"

#!/usr/bin/env bash
# Both man pages render without a warning, run no words together through an alternating font
# macro (which groff does not warn of), and carry a NAME line that mandb can index.
# Usage: man_pages_test.sh DOC_DIR
set -euo pipefail
here=$(dirname "$0")
for page in "$1"/tavro.1 "$1"/tavro-level.1; do
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
  python3 "$here/man_run_together.py" "$page" || exit 1
  lexgrog "$page" >/dev/null || { echo "$page: lexgrog finds no NAME line" >&2; exit 1; }
done
echo "man pages: no warning, no words run together, NAME lines found"

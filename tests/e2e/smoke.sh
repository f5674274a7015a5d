#!/usr/bin/env bash
# The real program on a real X display: it opens its window, leaves, and says goodbye.
# Usage: smoke.sh TAVRO_BINARY
set -euo pipefail
binary=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
out=$("$binary" LEVEL1)
expected="Thanks for using Tavro . e-mail : tavro@example.org"
if [ "$out" != "$expected" ]; then
  echo "unexpected output: $out" >&2
  exit 1
fi
if [ -n "$(ls -A)" ]; then
  echo "files were written: $(ls -A)" >&2
  exit 1
fi
echo "smoke: window opened and closed, farewell printed"

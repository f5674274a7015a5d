#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server of its own, then stops the server.
# Usage: with_xvfb.sh [--depth BITS] COMMAND [ARGS...]   (the screen's depth, 24 unless told)
set -euo pipefail

depth=24
if [ "${1:-}" = --depth ]; then
  depth=$2
  shift 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
server=$!
if ! read -r -t 10 number <"$work/display"; then
  echo "with_xvfb.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  kill "$server" 2>/dev/null || true
  exit 1
fi
status=0
# Whatever the command keeps in the user's cache folder goes to one of its own.
DISPLAY=":$number" XDG_CACHE_HOME="$work/cache" "$@" || status=$?
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
exit "$status"

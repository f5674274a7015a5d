#!/usr/bin/env bash
# ./run.sh with no level, or more than one, says what to type and ends with status 2 before
# it sets anything up or starts the editor on nothing.
# Usage: run_sh_test.sh SOURCE_DIR
set -uo pipefail
for args in "" "A B"; do
  # shellcheck disable=SC2086
  err=$("$1/run.sh" $args 2>&1 >/dev/null </dev/null)
  status=$?
  [ "$status" -eq 2 ] || { echo "run.sh $args: status $status, not 2" >&2; exit 1; }
  for line in "Usage: ./run.sh NAME" "./run.sh examples/LEVEL1" "tavro-level new"; do
    [[ $err == *"$line"* ]] || { echo "run.sh $args: no '$line' in: $err" >&2; exit 1; }
  done
done
echo "run.sh without a name: usage, status 2"

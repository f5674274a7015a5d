#!/usr/bin/env bash
# A picture's rows are checked while compiling: a good picture builds, and a row of the wrong
# length or with another character, or a picture short of a row, stops the build with an
# error that names the fault. Usage: pattern_rows.sh COMPILER SOURCE_DIR
set -uo pipefail
compiler=$1
src=$2
picture=$src/tests/build/pattern_rows/picture.cpp
compile() { "$compiler" -std=c++20 -fsyntax-only -I"$src/src" "$@" "$picture" 2>&1; }

status=0
if ! out=$(compile); then
  echo "a good picture does not build:"$'\n'"$out" >&2
  status=1
fi
for row in '"#.......#"' '"#.....#"' '"#..x...#"' '"#..... #"'; do
  if out=$(compile "-DROW_1=$row"); then
    echo "the row $row builds" >&2
    status=1
  elif ! grep -q PatternRowIsNotEightCharactersOfHashAndDot <<<"$out"; then
    echo "the error at the row $row does not name the fault:"$'\n'"$out" >&2
    status=1
  fi
done
if compile -DSEVEN_ROWS >/dev/null; then
  echo "a picture of seven rows builds" >&2
  status=1
fi
[ $status -eq 0 ] && echo "every picture row is checked while compiling"
exit $status

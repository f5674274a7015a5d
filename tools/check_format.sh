#!/usr/bin/env bash
# Fails when clang-format-16 would change any C++ source that git tracks: the tree is kept as
# its own .clang-format formats it. With --fix, formats those files in place instead.
# Usage: tools/check_format.sh [--fix]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
format=clang-format-16
if ! command -v "$format" >/dev/null; then
  echo "check_format.sh: $format is missing (Debian's clang-format-16; tools/setup.sh test" \
    "installs it)" >&2
  exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
if ! "$format" --dry-run --Werror "${files[@]}"; then
  echo "check_format.sh: the files above are not formatted; tools/check_format.sh --fix" \
    "formats them" >&2
  exit 1
fi
echo "check_format.sh: ${#files[@]} files formatted as .clang-format says"

#!/usr/bin/env bash
# Builds tavro-level alone, as a user with none of the editor's libraries would: the editor
# left out and SDL2 and Xlib never looked for, so that any part of the tool's build that
# still wants them fails to configure. No object may read their headers, the program built
# must load none of their libraries, and it must draw a level byte for byte as the full
# build's tool does.
# Usage: tool_without_sdl.sh SOURCE_DIR BUILD_DIR CXX FULL_BUILDS_TAVRO_LEVEL LEVEL.RAW
set -euo pipefail
source_dir=$1 build_dir=$2 cxx=$3 reference=$4 level=$5

env --unset=CXXFLAGS cmake -S "$source_dir" -B "$build_dir" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_EDITOR=OFF -DTAVRO_BUILD_TESTS=OFF \
  -DTAVRO_BUILD_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=TRUE \
  -DCMAKE_DISABLE_FIND_PACKAGE_X11=TRUE >/dev/null
cmake --build "$build_dir" -j 4 >/dev/null

tool=$build_dir/src/tool/tavro-level
if [ -e "$build_dir/src/tavro" ]; then
  echo "the editor was built although TAVRO_BUILD_EDITOR is OFF" >&2
  exit 1
fi
needed=$(readelf -d "$tool" | grep NEEDED || true)
if grep -Ei 'sdl|libx11|xcb|wayland' <<<"$needed"; then
  echo "tavro-level without the editor still loads the libraries above" >&2
  exit 1
fi

# The compiler's own lists of the headers each object read: none of those packages'.
mapfile -t depfiles < <(find "$build_dir" -name '*.o.d')
if [ ${#depfiles[@]} -eq 0 ]; then
  echo "no dependency files in $build_dir to tell which headers were read" >&2
  exit 1
fi
if grep -l -E '/usr/include/(SDL2|X11|xcb|wayland)' "${depfiles[@]}"; then
  echo "the objects above read headers of SDL2, Xlib or Wayland" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" render "$level" --cursor 10,12,2 --scale 2 -o "$work/alone.png"
"$reference" render "$level" --cursor 10,12,2 --scale 2 -o "$work/full.png"
cmp "$work/alone.png" "$work/full.png"
echo "$tool: built with no SDL, X11 or Wayland; draws as the full build's tool"

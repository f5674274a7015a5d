#!/usr/bin/env bash
# Builds tavro-level alone, as a user with none of the editor's libraries would: the editor
# left out and SDL2 and Xlib never looked for, so that any part of the tool's build that
# still wants them fails to configure. No object may read their headers; neither the program
# nor its label module may load their libraries, nor anything of X11 all the way down; the
# program itself loads no font library (only its label module does); and it must draw a
# level and a sheet byte for byte as the full build's tool does.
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
module=$(find "$build_dir" -name tavro-labels.so)
if [ -z "$module" ]; then
  echo "no label module was built in $build_dir" >&2
  exit 1
fi
# Every library loaded, not only those named: Debian's Cairo, for one, brings libX11 and xcb.
for binary in "$tool" "$module"; do
  if ldd "$binary" | grep -Ei 'sdl|libx11|libx[a-z]+\.so|xcb|wayland|cairo'; then
    echo "$binary loads the libraries above" >&2
    exit 1
  fi
done
if ldd "$tool" | grep -Ei 'pango|fontconfig|freetype|harfbuzz|glib'; then
  echo "$tool loads the font libraries above itself, not only through its label module" >&2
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
"$tool" sheet "$level" -o "$work/alone-sheet.png" >/dev/null
"$reference" sheet "$level" -o "$work/full-sheet.png" >/dev/null
cmp "$work/alone-sheet.png" "$work/full-sheet.png"
echo "$tool: built with no SDL, X11 or Wayland, and nothing of X11 below it; draws as the full build's tool"

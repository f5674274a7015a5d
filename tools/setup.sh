#!/usr/bin/env bash
# Installs what Tavro needs from Debian's packages (only what is missing), then configures
# and builds in build/. For the tests it also builds build-asan/ (everything again, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and build-fuzz/ (the fuzz targets, with
# clang). Usage: tools/setup.sh run|test|bench
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-run}

# The editor alone.
packages=(g++ cmake make libsdl2-dev libx11-dev libwayland-dev)
# The monitors that full screen covers, as window managers see them.
packages+=(libxinerama-dev libxrandr-dev)
# tavro-level, the command-line companion.
packages+=(libpng-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev libzstd-dev)
# Its pictures' labels: Pango's FreeType backend with fontconfig, and the font they are drawn
# in. (Debian's Pango headers still bring Cairo's and X11's along at build time; the programs
# load neither.)
packages+=(libpango1.0-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core)
if [ "$mode" = test ] || [ "$mode" = bench ]; then
  # The unit tests and the benchmarks.
  packages+=(libgtest-dev libbenchmark-dev)
  # GNU time, for the peak memory of one command in bench/batch_bench.py: a process started
  # from Python counts Python's own peak as its floor.
  packages+=(time)
  # The benchmarks' observer of a window, a client of the X server's DAMAGE and XTEST.
  packages+=(libxdamage-dev libxtst-dev)
  # To drive the real program in a real window.
  packages+=(python3 xvfb xauth xdotool imagemagick x11-apps x11-utils x11-xserver-utils
    x11-xkb-utils)
  # Real desktops: three window managers, and a Wayland compositor that runs in an X window;
  # xrandr (in x11-xserver-utils) splits a screen into monitors, and Xephyr joins two screens
  # side by side with Xinerama, which Xvfb lays over each other.
  packages+=(openbox icewm fluxbox weston xserver-xephyr)
  # The general tile editor: tavro-level's maps and the extension that opens and saves levels
  # in it are checked against it, run headless; the whole-program benchmarks measure the
  # editor beside it, and bench/tiled_bench.py the extension.
  packages+=(tiled)
  # tavro-level's text diffs through the real git, and a terminal for its standard output;
  # the linter of the git hook it prints.
  packages+=(git bsdutils shellcheck)
  # tavro-level gallery's page in a real browser, headless.
  packages+=(chromium chromium-driver python3-selenium)
  # The install's checks: the Debian package and lintian, the man pages, the completion in
  # each shell it is made for.
  packages+=(dpkg-dev file lintian groff-base man-db bash-completion pkg-config zsh fish)
  # The validators of the desktop entry and of its AppStream metadata; what a file manager
  # reads of levels: shared-mime-info's database and GIO's launcher (gio) and types; the
  # scalable icon drawn by librsvg (rsvg-convert).
  packages+=(desktop-file-utils appstream shared-mime-info libglib2.0-bin librsvg2-bin)
fi
if [ "$mode" = test ]; then
  # To fuzz: libFuzzer and the sanitizers' run-time for clang, and the symbolizer for their
  # reports. Release 16, as the standard library's std::source_location needs clang 15 or later.
  packages+=(clang-16 libclang-rt-16-dev libfuzzer-16-dev llvm-16)
  # The format gate, tools/check_format.sh: one release of clang-format, the one .clang-format
  # is written for.
  packages+=(clang-format-16)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >&2
fi

# Configures DIR with the given options (again, when they change), then builds it.
build() {
  local dir=$1
  shift
  cmake -S "$here" -B "$here/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >&2
  cmake --build "$here/$dir" -j "$(nproc)" >&2
}

if [ "$mode" = run ]; then
  build build -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF
else
  build build -DTAVRO_BUILD_TESTS=ON -DTAVRO_BUILD_BENCH=ON
fi
if [ "$mode" = test ]; then
  # The editor alone, as a user who wants nothing else builds it: SDL2 and a compiler.
  build build-editor -DTAVRO_BUILD_TOOL=OFF -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF
  build build-asan -DTAVRO_SANITIZE=ON
  build build-fuzz -DTAVRO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-16
fi

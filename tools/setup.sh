#!/usr/bin/env bash
# Installs what Tavro needs from Debian's packages (only what is missing), then configures
# and builds in build/. Usage: tools/setup.sh run|test|bench
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-run}

# To build and run the editor.
packages=(g++ cmake make pkg-config libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev)
if [ "$mode" = test ] || [ "$mode" = bench ]; then
  # To drive the real program in a real window.
  packages+=(xvfb xauth xdotool imagemagick x11-apps x11-utils x11-xserver-utils x11-xkb-utils)
fi
if [ "$mode" = bench ]; then
  # The general tile editor the measurements compare with.
  packages+=(tiled)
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

if [ ! -f "$here/build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$here/build" -j "$(nproc)" >&2

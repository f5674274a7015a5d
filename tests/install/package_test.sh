#!/usr/bin/env bash
# The Debian package made from a build tree: what it holds, what lintian says of it, and the
# programs run from a root it is unpacked into. Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/tavro_*_*.deb)
[[ $(basename "$deb") =~ ^tavro_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "package name $deb"

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/tavro ./usr/bin/tavro-level ./usr/lib/tavro/modules/tavro-labels.so \
    ./usr/share/man/man1/tavro.1.gz ./usr/share/man/man1/tavro-level.1.gz \
    ./usr/share/bash-completion/completions/tavro \
    ./usr/share/bash-completion/completions/tavro-level \
    ./usr/share/zsh/vendor-completions/_tavro ./usr/share/zsh/vendor-completions/_tavro-level \
    ./usr/share/fish/vendor_completions.d/tavro.fish \
    ./usr/share/fish/vendor_completions.d/tavro-level.fish \
    ./usr/share/doc/tavro/copyright ./usr/share/doc/tavro/changelog.gz \
    ./usr/share/icons/hicolor/16x16/apps/tavro.png ./usr/share/icons/hicolor/32x32/apps/tavro.png \
    ./usr/share/icons/hicolor/48x48/apps/tavro.png ./usr/share/icons/hicolor/64x64/apps/tavro.png \
    ./usr/share/icons/hicolor/128x128/apps/tavro.png \
    ./usr/share/icons/hicolor/256x256/apps/tavro.png ./usr/share/icons/hicolor/scalable/apps/tavro.svg \
    ./usr/share/applications/tavro.desktop \
    ./usr/share/metainfo/org.example.tavro.metainfo.xml ./usr/share/mime/packages/tavro.xml \
    ./usr/share/thumbnailers/tavro.thumbnailer ./usr/libexec/tavro/tavro-open \
    ./usr/share/tavro/tiled/tavro/tavro.js ./usr/share/tavro/tiled/tavro/tavro-tiles.png; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
# Found by dpkg-shlibdeps from the programs and the label module themselves, versions and all.
[[ $depends == *"libsdl2-2.0-0 (>="* && $depends == *"libc6 (>="* &&
  $depends == *"libpangoft2-1.0-0 (>="* && $depends == *fonts-dejavu-core* ]] ||
  fail "Depends: $depends"

# Errors and warnings fail; lintian's informational tags (hardening hints) do not.
report=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges' || true)
if grep -qE '^[EW]: ' <<<"$report"; then
  echo "$report" >&2
  fail "lintian"
fi

root=$work/root
dpkg -x "$deb" "$root"
version=$("$root/usr/bin/tavro-level" --version)
[[ $version == "tavro-level (Tavro) "* ]] || fail "tavro-level --version said: $version"
# Its labels come from the module beside it in the package.
cp "$(dirname "$0")/../data/levels/varied.RAW" "$work/L.RAW"
"$root/usr/bin/tavro-level" sheet "$work/L.RAW" -o "$work/sheet.png" >/dev/null ||
  fail "the unpacked tavro-level draws no sheet"
status=0
usage=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/tavro") || status=$?
[ "$status" -eq 0 ] || fail "tavro with no argument ended with $status"
[[ $usage == *"Syntax is : TAVRO <file>"* ]] || fail "tavro with no argument said: $usage"
# One version everywhere, the changelog's newest: the package, the program, the man pages.
release=$(zcat "$root/usr/share/doc/tavro/changelog.gz" | sed -n '1s/^tavro (\([0-9.]*\)) .*/\1/p')
[ -n "$release" ] || fail "changelog"
[[ $(basename "$deb") == tavro_${release}_*.deb ]] || fail "package $(basename "$deb"), changelog $release"
[ "$version" = "tavro-level (Tavro) $release" ] || fail "tavro-level --version said: $version"
# The software centre's newest release too, and the entry opens levels through the package's
# own launcher, which runs the package's own editor.
grep -qF "<release version=\"$release\" " "$root/usr/share/metainfo/org.example.tavro.metainfo.xml" ||
  fail "the metainfo's newest release is not $release"
grep -qxF "Exec=/usr/libexec/tavro/tavro-open %f" "$root/usr/share/applications/tavro.desktop" ||
  fail "the desktop entry's Exec"
grep -qxF 'exec "/usr/bin/tavro" "$name"' "$root/usr/libexec/tavro/tavro-open" || fail "tavro-open"
for page in tavro tavro-level; do
  # The whole page is read: head would leave zcat to die of SIGPIPE, which pipefail reports.
  zcat "$root/usr/share/man/man1/$page.1.gz" | sed -n 1p | grep -qF "\"Tavro $release\"" ||
    fail "$page.1 is not of version $release"
done
# The unpacked tool links the extension it came with, wherever it was unpacked.
said=$(XDG_CONFIG_HOME="$work/config" "$root/usr/bin/tavro-level" install-tiled) ||
  fail "install-tiled: $said"
[ "$(readlink "$work/config/tiled/extensions/tavro")" = "$root/usr/share/tavro/tiled/tavro" ] ||
  fail "install-tiled linked $(readlink "$work/config/tiled/extensions/tavro")"
echo "package $(basename "$deb"): contents, Depends, lintian and the unpacked programs are right"

#!/usr/bin/env bash
# Builds the Debian package from a configured release build (build/ unless
# given, as scripts/test.sh leaves it) and unpacks it into a throw-away root:
# the package must declare its dependencies, its tool must start and read the
# data it ships, and its editor must start with that data (offscreen, no
# settings of the user's), so a broken package fails here rather than on a
# user's machine. Leaves the package in <build>/package/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out="$build/package"
root=$(mktemp -d)
editor=
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(echo "$out"/ranveko_*.deb)
[ -f "$deb" ] || { echo "no package written in $out" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6printsupport6 libgif7 fonts-liberation; do
  case "$depends" in
    *"$needed"*) ;;
    *) echo "Depends lacks $needed: $depends" >&2; exit 1 ;;
  esac
done
dpkg -x "$deb" "$root"
for f in usr/bin/ranveko-spech usr/bin/ranveko-cli usr/share/ranveko/ranveko_vedaz_shtamp.xml \
         usr/share/applications/ranveko-spech.desktop usr/share/mime/packages/ranveko-spech.xml \
         usr/share/icons/hicolor/scalable/apps/ranveko-spech.svg; do
  [ -e "$root/$f" ] || { echo "not in the package: /$f" >&2; exit 1; }
done
"$root/usr/bin/ranveko-cli" --version
"$root/usr/bin/ranveko-cli" dump "$root/usr/share/ranveko/ranveko_vedaz_shtamp.xml" | grep -q 'Основной'

# The editor finds its data beside itself; a missing file would stop it at an
# error box before the main window shows.
home="$root/home"
mkdir -p -m 700 "$home"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home" \
  QT_QPA_PLATFORM=offscreen RANVEKO_STARTUP_TIME=1 \
  "$root/usr/bin/ranveko-spech" 2>"$root/editor.err" &
editor=$!
for _ in $(seq 100); do
  grep -q startup_ms "$root/editor.err" && break
  kill -0 "$editor" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q startup_ms "$root/editor.err"; then
  echo "the packaged editor did not show its main window:" >&2
  cat "$root/editor.err" >&2
  exit 1
fi
echo "package $(basename "$deb"): Depends: $depends"

#!/usr/bin/env bash
# Installs the Debian packages the build, the editor and the tests need, then
# configures and builds into build/ (with --packages-only it stops after the
# packages). As root it installs what is missing; otherwise it prints the
# apt-get line to run and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
packages_only=0
[ "${1:-}" = --packages-only ] && packages_only=1

packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libxkbcommon-dev
  fonts-liberation fonts-dejavu-core fontconfig adwaita-icon-theme
  libbenchmark-dev libxml2-utils libxlsxwriter-dev libzip-dev unzip libgif-dev qt6-image-formats-plugins
  poppler-utils
  dpkg-dev file
  python3 python3-ezdxf python3-matplotlib python3-reportlab
)
if [ "${RANVEKO_GUI_TOOLS:-0}" = 1 ]; then
  packages+=(xvfb xauth x11-apps imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

[ $packages_only = 1 ] && exit 0

build="$here/build"
# RANVEKO_WERROR=ON (as CI sets it) makes any compiler warning fail the build;
# unset, it is off again, whatever an earlier run left in the cache.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRANVEKO_BUILD_BENCH=ON \
  -DRANVEKO_WERROR="${RANVEKO_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)"

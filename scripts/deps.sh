#!/usr/bin/env bash
# Installs the Debian packages that building and testing Orbilog needs, when
# any of them is missing, or the PACKAGEs given instead. Uses sudo when not
# run as root.
#
#   bash scripts/deps.sh [PACKAGE...]
set -euo pipefail

# Named one by one: installs run without Recommends, so a package that is
# only recommended never arrives (qt6-base-dev merely recommends the OpenGL
# files that Qt Charts' CMake package needs). scripts/check-deps.sh checks
# this list against what a build used. qt6-svg-dev: the chart is saved as
# SVG with Qt SVG; besides, Qt Gui's CMake package reads the plugin files
# present beside it, so naming it makes every machine configure alike.
packages=(
  libqt6opengl6-dev
  g++ cmake make pkg-config
  libgtest-dev nlohmann-json3-dev
  qt6-base-dev qt6-charts-dev qt6-svg-dev libgl-dev fonts-dejavu-core
  dpkg-dev file desktop-file-utils appstream strace
  libsqlite3-dev sqlite3 libgcrypt20-dev
  clang libclang-rt-14-dev libbenchmark-dev time
  locales
)
if (($#)); then packages=("$@"); fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

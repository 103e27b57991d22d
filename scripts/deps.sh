#!/usr/bin/env bash
# Installs the Debian packages that building and running Orbilog needs, when
# any of them is missing; with --test, also what the tests, the sanitizer and
# fuzz builds, the benchmarks, the package checks and the web page add; with
# --web, only what the web page needs; or the PACKAGEs given instead. Uses sudo when not run as root.
#
#   bash scripts/deps.sh [--test | --web] [PACKAGE...]
set -euo pipefail

# Named one by one: installs run without Recommends, so a package that is
# only recommended never arrives (qt6-base-dev merely recommends the OpenGL
# files that Qt Charts' CMake package needs). scripts/check-deps.sh checks
# these lists against what a build used. qt6-svg-dev: the chart is saved as
# SVG with Qt SVG; besides, Qt Gui's CMake package reads the plugin files
# present beside it, so naming it makes every machine configure alike.

# Building and running: the desktop program, orbilog-decode and its archive
# (SQLite, and libgcrypt for the logs' SHA-256), and orbilog-demod
# (libsndfile and libmpg123 read recordings, libsoxr resamples them,
# libvorbis reads an Ogg Vorbis file's headers ahead of libsndfile); Qt
# Multimedia for the window's Listen; libpulse-dev for the sound server's
# own client library, through which Listen and orbilog-demod --pulse reach
# the monitors of its sinks (where an SDR program's audio arrives), which Qt
# Multimedia does not list. fast_float (header only) reads decimals in every
# build, the web module's too.
run_packages=(
  g++ cmake make pkg-config libfast-float-dev
  libsqlite3-dev libgcrypt20-dev
  libsndfile1-dev libmpg123-dev libsoxr-dev libvorbis-dev libpulse-dev
  qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-multimedia-dev libqt6opengl6-dev libgl-dev fonts-dejavu-core
)

# What testing adds: GoogleTest and the JSON library the tests read the
# output with; clang and its sanitizer runtime for the fuzz targets; Google
# Benchmark and GNU time for the benchmarks; strace, the sqlite3 shell and
# the locales the tests run under; dpkg-dev, file, desktop-file-utils and
# appstream for the package checks; LAME for the MP3 recordings of the
# demodulator's tests, and minimodem and gnuplot for its benchmark;
# PulseAudio and its command-line tools for the live capture tests, which
# start a private sound server and play a recording into it. The test
# command builds the web page too, and drives Chromium in its browser tests.
test_packages=(
  libgtest-dev nlohmann-json3-dev
  clang libclang-rt-14-dev
  libbenchmark-dev time
  strace sqlite3 locales
  dpkg-dev file desktop-file-utils appstream
  libmp3lame-dev minimodem gnuplot-nox
  pulseaudio pulseaudio-utils
  chromium
)

# The web page (scripts/web.sh, --web): clang 19 with lld, its llvm-ar and
# the WebAssembly C and C++ libraries build the module; Node bundles the page.
web_packages=(
  cmake libfast-float-dev
  clang-19 lld-19 llvm-19 wasi-libc libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 libclang-rt-19-dev-wasm32
  nodejs
)

wanted=("${run_packages[@]}")
case "${1:-}" in
  --test) shift; wanted+=("${test_packages[@]}" "${web_packages[@]}") ;;
  --web) shift; wanted=("${web_packages[@]}") ;;
esac
if (($#)); then wanted=("$@"); fi

missing=()
for package in "${wanted[@]}"; do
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

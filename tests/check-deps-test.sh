#!/usr/bin/env bash
# scripts/check-deps.sh on a made-up build folder that used Qt Charts' OpenGL
# package file and a JSON header: it passes when the install list names both
# packages, and fails, naming the package, when the OpenGL files would only
# come as a Recommends (of qt6-base-dev, which qt6-charts-dev pulls in).
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/CMakeFiles/x.dir"
echo "Qt6OpenGL_DIR:PATH=/usr/lib/x86_64-linux-gnu/cmake/Qt6OpenGL" > "$work/build/CMakeCache.txt"
echo "x.cpp.o: /usr/include/nlohmann/json.hpp" > "$work/build/CMakeFiles/x.dir/x.cpp.o.d"

printf 'packages=(\n  qt6-charts-dev libqt6opengl6-dev\n  nlohmann-json3-dev  # JSON\n)\n' > "$work/all.sh"
"$check" "$work/build" "$work/all.sh" > "$work/out" || { cat "$work/out"; echo "failed with every package named"; exit 1; }

printf 'packages=(qt6-charts-dev nlohmann-json3-dev)\n' > "$work/recommended.sh"
if "$check" "$work/build" "$work/recommended.sh" > "$work/out"; then
  cat "$work/out"
  echo "passed although libqt6opengl6-dev is only recommended"
  exit 1
fi
grep -q '^  libqt6opengl6-dev ' "$work/out" || { cat "$work/out"; echo "libqt6opengl6-dev not listed"; exit 1; }
if grep -q 'nlohmann' "$work/out"; then cat "$work/out"; echo "a named package was listed"; exit 1; fi

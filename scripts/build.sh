#!/usr/bin/env bash
# Configures and builds Orbilog through a preset of CMakePresets.json
# (default: "default"), each preset into a folder of its own, build/PRESET/
# ("run" leaves the tests and the benchmarks out, "ci" turns the warnings
# into errors).
#
#   bash scripts/build.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
cmake --preset "$preset"
cmake --build --preset "$preset" -j"$(nproc)"

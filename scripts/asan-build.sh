#!/usr/bin/env bash
# Configures and builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into build/asan/ (the "asan" preset).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"

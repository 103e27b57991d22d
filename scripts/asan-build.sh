#!/usr/bin/env bash
# Configures and builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DORBILOG_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"

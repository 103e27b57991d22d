#!/usr/bin/env bash
# Installs what is missing (packages, and the locales the tests run under),
# builds, checks that the install list covers what the build used, and runs
# every test; then runs them all again on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for 30 seconds. Any failure or finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/locales.sh
scripts/build.sh
scripts/check-deps.sh build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/sanitize.sh
scripts/fuzz.sh 30

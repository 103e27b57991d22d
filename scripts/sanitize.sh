#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/asan-build.sh) and runs the whole test suite on it, leak checks
# included. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/asan-build.sh
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --preset asan -j"$(nproc)"

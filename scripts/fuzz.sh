#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build/fuzz/ and runs each for SECONDS (default 60), starting from the
# seed corpus in fuzz/corpus/. Fails on the first finding; the input that
# caused it is kept in fuzz-findings/.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]    TARGET: load decode_row text demod follow archive
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(load decode_row text demod follow archive)

build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=$PWD/fuzz-findings
for target in "${targets[@]}"; do
  echo "== fuzz_$target for ${seconds}s"
  mkdir -p "$work/$target"
  # New inputs go to the scratch folder; the seed corpus is only read.
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$target-" \
      "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    mkdir -p "$findings"
    cp "$work/$target"-* "$findings/" 2>/dev/null || true
    echo "fuzz_$target: finding; the input is in $findings/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || tail -n 2 "$work/$target.log"
done

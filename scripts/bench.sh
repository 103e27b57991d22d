#!/usr/bin/env bash
# Decode throughput: generates a log of about MB megabytes (default 200: 501
# frames of many rows, a few percent damaged) in a temporary folder, and times
# orbilog-decode, wc -l and cat > /dev/null on it in the same run, each RUNS
# times in turn (default 7), from the page cache. Prints the medians and the
# ratios, then the Google Benchmark timings of the load alone.
#
#   bash scripts/bench.sh [--record] [MB] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-lib.sh
megabytes=${1:-200}
runs=${2:-7}

build_for_bench orbilog-decode orbilog-genlog orbilog-bench

log=$work/bench.raw
build/bench/bench/orbilog-genlog --size "$megabytes" "$log"
bytes=$(stat -c %s "$log")
cat "$log" >/dev/null  # into the page cache

decode() { build/bench/cli/orbilog-decode "$log" >/dev/null; }
count_lines() { wc -l "$log" >/dev/null; }
copy() { cat "$log" >/dev/null; }

for command in decode count_lines copy; do "$command"; done  # warm-up
declare -A times
for ((run = 0; run < runs; run++)); do
  for command in decode count_lines copy; do times[$command]+="$(seconds "$command") "; done
done

declare -A medians
for command in decode count_lines copy; do
  medians[$command]=$(median <<<"${times[$command]}")
done

awk -v bytes="$bytes" -v runs="$runs" -v d="${medians[decode]}" -v w="${medians[count_lines]}" \
  -v c="${medians[copy]}" 'BEGIN {
  mb = bytes / 1048576
  printf "\nLog: %d bytes (%.1f MB), %d runs each, medians\n", bytes, mb, runs
  printf "%-24s %10s %10s\n", "command", "seconds", "MB/s"
  printf "%-24s %10.4f %10.0f\n", "orbilog-decode LOG", d, mb / d
  printf "%-24s %10.4f %10.0f\n", "wc -l LOG", w, mb / w
  printf "%-24s %10.4f %10.0f\n", "cat LOG > /dev/null", c, mb / c
  printf "orbilog-decode / wc -l: %.2f\n", d / w
  printf "orbilog-decode / cat:   %.2f\n\n", d / c
}'

# The load alone, in process (no start-up, no JSON).
ORBILOG_BENCH_LOG=$log build/bench/bench/orbilog-bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '^Benchmark|^-|_median' | tee "$work/load"
load=$(awk '/_median/ { print $2; exit }' "$work/load")

awk -v bytes="$bytes" -v runs="$runs" -v d="${medians[decode]}" -v w="${medians[count_lines]}" \
  -v c="${medians[copy]}" -v load="$load" 'BEGIN {
  mb = bytes / 1048576
  printf "A generated log of %.0f MB (501 frames, 3 %% damaged rows), from the page cache; medians of %d runs.\n\n", mb, runs
  printf "| command | seconds | MB/s | against orbilog-decode |\n|---|---|---|---|\n"
  printf "| `orbilog-decode LOG` | %.3f | %.0f | |\n", d, mb / d
  printf "| `wc -l LOG` | %.3f | %.0f | decoder takes %.1f x |\n", w, mb / w, d / w
  printf "| `cat LOG > /dev/null` | %.3f | %.0f | decoder takes %.1f x |\n", c, mb / c, d / c
  printf "| the load alone, in process (`orbilog-bench`) | %.3f | %.0f | |\n", load / 1000, mb / (load / 1000)
}' | record_figures bench

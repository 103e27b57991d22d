#!/usr/bin/env bash
# Flat memory: the peak resident memory of orbilog-decode on a log of MB
# megabytes (default 1024) without a single line break, next to its peak on
# the sample log. The big log is generated in a temporary folder.
#
#   bash scripts/memory.sh [MB]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-lib.sh
megabytes=${1:-1024}

build_for_bench orbilog-decode orbilog-genlog

log=$work/no-line-breaks.raw
build/bench/bench/orbilog-genlog --no-line-breaks --size "$megabytes" "$log"

# Peak resident memory in KiB, from GNU time.
peak() {
  /usr/bin/time -f '%M' -o "$work/peak" build/bench/cli/orbilog-decode "$1" >/dev/null
  cat "$work/peak"
}

sample=$(peak samples/uo11-sample.raw)
big=$(peak "$log")
printf 'peak resident memory of orbilog-decode\n'
printf '  %-40s %8d KiB\n' "samples/uo11-sample.raw" "$sample"
printf '  %-40s %8d KiB\n' "$(stat -c %s "$log") bytes, no line break" "$big"
printf '  difference %+d KiB\n' $((big - sample))
printf '| log | peak resident memory |\n|---|---|\n| the sample log | %d KiB |\n| %d MB without a line break | %d KiB |\n' \
  "$sample" "$megabytes" "$big" | record_figures memory

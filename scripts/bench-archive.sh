#!/usr/bin/env bash
# The SQLite archive on 1,000 real-shaped passes over 1984-2008 in four
# station folders (orbilog-genlog --passes): its size against the logs',
# adding them to a new archive against decoding them to JSON, and the
# analyst's queries timed inside SQLite (sqlite3's .timer: a count(*) and a
# sum(value) over the rows, so that no client handles each row), with the
# plan of each. Prints the medians of RUNS runs (default 3 for the import,
# 7 for each query) and the targets; for a query also its processor time,
# which a machine busy with other work disturbs less than the wall time.
#
#   bash scripts/bench-archive.sh [--record] [RUNS] [PASSES]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-lib.sh
runs=${1:-3}
count=${2:-1000}

build_for_bench orbilog-decode orbilog-genlog
decoder=build/bench/cli/orbilog-decode
genlog=build/bench/bench/orbilog-genlog

"$genlog" --passes "$count" "$work/passes"
mapfile -t logs < <(find "$work/passes" -type f -name '*.raw' | sort)
cat "${logs[@]}" >/dev/null  # into the page cache
db=$work/archive.db


decode_json() { "$decoder" "${logs[@]}" >/dev/null; }
import() { rm -f "$db" "$db"-wal "$db"-shm; "$decoder" --sqlite "$db" "${logs[@]}"; }
decode_json
declare -A times
for ((run = 0; run < runs; run++)); do
  for command in decode_json import; do times[$command]+="$(seconds "$command") "; done
done
json=$(median <<<"${times[decode_json]}")
archive=$(median <<<"${times[import]}")
log_bytes=$(cat "${logs[@]}" | wc -c)
db_bytes=$(stat -c %s "$db")

# The pass in the middle of the 25 years, a pass.raw among them, its month.
middle=$(sqlite3 "$db" "SELECT id FROM logs ORDER BY first_stamp LIMIT 1 OFFSET $((count / 2))")
named=$(sqlite3 "$db" "SELECT path FROM logs WHERE path LIKE '%/pass.raw' ORDER BY id LIMIT 1 OFFSET $((count / 8))")
month=$(sqlite3 "$db" "SELECT strftime('%Y-%m', first_stamp, 'unixepoch') FROM logs WHERE id = $middle")
queries=(
  "one pass by log_id|20|SELECT count(*), sum(value) FROM samples WHERE log_id = $middle"
  "one pass by path|20|SELECT count(*), sum(value) FROM samples WHERE path = '$named'"
  "channel 46 over $month|20|SELECT count(*), sum(value) FROM samples WHERE channel = 46 AND stamp >= unixepoch('$month-01') AND stamp < unixepoch('$month-01', '+1 month')"
  "channel 46, all passes, by time|300|SELECT count(*), sum(v) FROM (SELECT value AS v FROM samples WHERE channel = 46 ORDER BY stamp LIMIT -1)"
)
query_runs=7
printf '\n%d passes, %d runs for the import, %d for each query; medians\n' "$count" "$runs" "$query_runs"
awk -v lb="$log_bytes" -v ab="$db_bytes" -v j="$json" -v a="$archive" 'BEGIN {
  printf "%-40s %12s %12s\n", "measure", "figure", "target"
  printf "%-40s %9.1f MB\n", "logs", lb / 1e6
  printf "%-40s %9.1f MB %12s\n", sprintf("archive (%.2f of the logs)", ab / lb), ab / 1e6, "<= 0.5"
  printf "%-40s %10.2f s\n", "decode to JSON", j
  printf "%-40s %10.2f s %12s\n", sprintf("import (%.2f x JSON)", a / j), a, "<= 3 x"
}'
{
  awk -v n="$count" -v lb="$log_bytes" -v ab="$db_bytes" -v j="$json" -v a="$archive" -v runs="$runs" 'BEGIN {
    printf "%d generated passes (%.0f MB of logs); the import %d times, each query 7 times inside SQLite; medians.\n\n", n, lb / 1e6, runs
    printf "| measure | figure | target |\n|---|---|---|\n"
    printf "| archive size | %.1f MB: %.2f of the logs | at most 0.5 |\n", ab / 1e6, ab / lb
    printf "| decoding them to JSON | %.2f s | |\n", j
    printf "| adding them to a new archive | %.2f s: %.2f x JSON | at most 3 x |\n", a, a / j
  }'
} >"$work/figures.md"
for entry in "${queries[@]}"; do
  IFS='|' read -r name target sql <<<"$entry"
  script=".timer on"$'\n'
  for ((run = 0; run < query_runs; run++)); do script+="$sql;"$'\n'; done
  result=$(sqlite3 "$db" "$sql")
  timings=$(sqlite3 "$db" <<<"$script" | grep '^Run Time:')
  ms=$(awk '{ printf "%s ", $4 * 1000 }' <<<"$timings" | median)
  cpu=$(awk '{ printf "%s ", ($6 + $8) * 1000 }' <<<"$timings" | median)
  printf '%-40s %9.1f ms %9s ms   (processor %.0f ms; %s)\n' "$name" "$ms" "$target" "$cpu" "$result"
  printf '| %s (%s rows) | %.1f ms | under %s ms |\n' "$name" "${result%%|*}" "$ms" "$target" >>"$work/figures.md"
  sqlite3 "$db" "EXPLAIN QUERY PLAN $sql" | sed 's/^/      /'
done
record_figures bench-archive <"$work/figures.md"

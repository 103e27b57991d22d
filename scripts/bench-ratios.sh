#!/usr/bin/env bash
# orbilog-decode against wc -l, side by side in one run, on the three shapes
# of work a station has: one real-shaped pass (501 frames of seven rows),
# 200 such passes in one call, and the 200 MB log of scripts/bench.sh. Also
# times adding the 200 passes to a fresh SQLite archive against decoding
# them to JSON. Each command runs RUNS times in turn (default 11), from the
# page cache; prints the medians, the ratios and their targets.
#
#   bash scripts/bench-ratios.sh [--record] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-lib.sh
runs=${1:-11}

build_for_bench orbilog-decode orbilog-genlog
decoder=build/bench/cli/orbilog-decode
genlog=build/bench/bench/orbilog-genlog

mkdir "$work/passes"
for ((seed = 1; seed <= 200; seed++)); do
  "$genlog" --pass --seed "$seed" "$work/passes/pass-$(printf %03d "$seed").raw"
done
passes=("$work"/passes/*.raw)
one=${passes[0]}
"$genlog" --size 200 "$work/big.raw"
cat "${passes[@]}" "$work/big.raw" >/dev/null  # into the page cache

decode_one() { "$decoder" "$one" >/dev/null; }
wc_one() { wc -l "$one" >/dev/null; }
decode_many() { "$decoder" "${passes[@]}" >/dev/null; }
wc_many() { wc -l "${passes[@]}" >/dev/null; }
decode_big() { "$decoder" "$work/big.raw" >/dev/null; }
wc_big() { wc -l "$work/big.raw" >/dev/null; }
archive_many() { rm -f "$work"/archive.db*; "$decoder" --sqlite "$work/archive.db" "${passes[@]}"; }
commands=(decode_one wc_one decode_many wc_many decode_big wc_big archive_many)

# Following: catching up on the 200 MB log, a JSON line per row, against
# decoding it to JSON. The log comes on standard input so that following
# ends at its end; a followed file goes along the same road and writer.
follow_big() { "$decoder" --follow - <"$work/big.raw" >/dev/null; }
commands+=(follow_big)


for command in "${commands[@]}"; do "$command"; done  # warm-up
declare -A times
for ((run = 0; run < runs; run++)); do
  for command in "${commands[@]}"; do times[$command]+="$(seconds "$command") "; done
done
declare -A m
for command in "${commands[@]}"; do m[$command]=$(median <<<"${times[$command]}"); done

one_bytes=$(stat -c %s "$one")
many_bytes=$(cat "${passes[@]}" | wc -c)
big_bytes=$(stat -c %s "$work/big.raw")
awk -v runs="$runs" -v ob="$one_bytes" -v mb="$many_bytes" -v bb="$big_bytes" \
  -v d1="${m[decode_one]}" -v w1="${m[wc_one]}" -v dm="${m[decode_many]}" -v wm="${m[wc_many]}" \
  -v db="${m[decode_big]}" -v wb="${m[wc_big]}" -v am="${m[archive_many]}" -v fb="${m[follow_big]}" '
function row(work, a, b, target) {
  printf "%-34s %10.4f %10.4f %8.2f %8s %5s\n", work, a, b, a / b, target, a / b <= target ? "yes" : "NO"
}
BEGIN {
  printf "\n%d runs each, medians in seconds\n", runs
  printf "%-34s %10s %10s %8s %8s %5s\n", "work", "decode", "wc -l", "ratio", "at most", "met"
  row("one pass (" int(ob / 1024) " KB)", d1, w1, 2)
  row(sprintf("200 passes, one call (%.0f MB)", mb / 1048576), dm, wm, 5)
  row(sprintf("one large log (%.0f MB)", bb / 1048576), db, wb, 3)
  row("200 passes into a new archive", am, dm, 3)
  printf "(the archive is timed against decoding the 200 passes to JSON)\n"
  row("following the large log, caught up", fb, db, 2)
  printf "(following is timed against decoding the large log to JSON)\n"
}'

awk -v runs="$runs" -v ob="$one_bytes" -v mb="$many_bytes" -v bb="$big_bytes" \
  -v d1="${m[decode_one]}" -v w1="${m[wc_one]}" -v dm="${m[decode_many]}" -v wm="${m[wc_many]}" \
  -v db="${m[decode_big]}" -v wb="${m[wc_big]}" -v am="${m[archive_many]}" -v fb="${m[follow_big]}" '
function row(work, a, against, b, target) {
  printf "| %s | %.4f s | %s %.4f s | %.2f x | %s x | %s |\n", work, a, against, b, a / b, target, a / b <= target ? "met" : "not met"
}
BEGIN {
  printf "Each pair side by side in one run, %d runs, medians.\n\n", runs
  printf "| work | orbilog-decode | against | ratio | target | |\n|---|---|---|---|---|---|\n"
  row(sprintf("one real-shaped pass (%d KB: 501 frames of seven rows)", ob / 1024), d1, "`wc -l`", w1, 2)
  row(sprintf("200 such passes in one call, JSON Lines (%.0f MB)", mb / 1048576), dm, "`wc -l`", wm, 5)
  row(sprintf("one large log (%.0f MB)", bb / 1048576), db, "`wc -l`", wb, 3)
  row("200 passes into a new archive", am, "decoding them to JSON,", dm, 3)
  row("`--follow -` catching up on the large log", fb, "decoding it to JSON,", db, 2)
}' | record_figures bench-ratios

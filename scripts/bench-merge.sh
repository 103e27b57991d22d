#!/usr/bin/env bash
# orbilog-merge on independent captures of real-shaped passes (20 frames of
# orbilog-genlog --pass each, about 88 s of audio), made by the simulator's
# orbilog-passsim from one beacon audio per pass: each station with its own
# noise, slow fades (1 dB), clicks (one in 5 s), start and end. PASSES
# passes per condition (default 4). Every log is scored field by field
# against the log sent, with Orbilog's decoding library
# (orbilog-mergescore): right, wrong yet passing, and the fields right in at
# least one capture that the merge lost.
#
#   bash scripts/bench-merge.sh [--record] [PASSES]
#
# Prints every target as met or not; with --record, also writes the figures
# into docs/performance.md.
set -euo pipefail
export LC_ALL=C  # the figures are written with a decimal point, whatever the user's locale
cd "$(dirname "$0")/.."
source scripts/bench-lib.sh
record=0
if [ "${1:-}" = --record ]; then
  record=1
  shift
fi
passes=${1:-4}

build_for_bench orbilog-merge orbilog-demod orbilog-passsim orbilog-mergescore orbilog-genlog
merge=$PWD/build/bench/cli/orbilog-merge
demod=$PWD/build/bench/cli/orbilog-demod
passsim=$PWD/build/bench/modem/sim/orbilog-passsim
score=$PWD/build/bench/modem/sim/orbilog-mergescore
genlog=$PWD/build/bench/bench/orbilog-genlog
results=$work/results  # condition pass fields right wrong held lost (kind: one or merged)
: >"$results"

for ((s = 1; s <= passes; s++)); do
  "$genlog" --pass --seed "$s" "$work/full-$s.raw"
  awk '/^UOSAT-2/ { n++ } n <= 20' "$work/full-$s.raw" >"$work/sent-$s.raw"
done

# Capture i of pass s: its recording and the log orbilog-demod makes of it.
capture() {
  local name=$1 s=$2 i=$3
  shift 3
  "$passsim" --pass-seed "$s" --seed $((s * 100 + i)) --fade 1 --fade-period $((5 + i)) --clicks 0.2 \
    --start "0.$((i * 15))" --cut-end "0.$((i * 5))" "$@" "$work/sent-$s.raw" "$work/$name-$i.wav"
  "$demod" "$work/$name-$i.wav" >"$work/$name-$i.raw"
}

# Merges the captures of a condition, scores the merged log and each capture alone.
merged() {
  local name=$1 s=$2 count=$3 inputs=() logs=()
  for ((i = 1; i <= count; i++)); do
    inputs+=("$work/$name-$i.${4:-wav}")
    logs+=("$work/$name-$i.raw")
  done
  "$merge" -o "$work/$name-merged.raw" "${inputs[@]}"
  echo "$name $s merged $("$score" "$work/sent-$s.raw" "$work/$name-merged.raw" "${logs[@]}")" >>"$results"
  for log in "${logs[@]}"; do
    echo "$name $s one $("$score" "$work/sent-$s.raw" "$log" "$log")" >>"$results"
  done
}

# 5 % of the fields of a log made to fail: their check character changed.
damage() {
  awk -v seed="$2" 'BEGIN { srand(seed) }
    length($0) == 61 && /\r$/ {
      for (k = 0; k < 10; k++) if (rand() < 0.05) {
        c = substr($0, 6 * k + 6, 1)
        $0 = substr($0, 1, 6 * k + 5) (c == "0" ? "1" : "0") substr($0, 6 * k + 7)
      }
    }
    { print }' "$1"
}

echo "captures of $passes passes per condition..." >&2
for ((s = 1; s <= passes; s++)); do
  capture two6 "$s" 1 --ebn0 6
  capture two6 "$s" 2 --ebn0 6
  merged two6 "$s" 2
  for i in 1 2 3; do capture three5 "$s" "$i" --ebn0 5; done
  merged three5 "$s" 3
  # Staggered dropouts: 2 s lost in every 10 s, five seconds apart.
  capture dropouts "$s" 1 --ebn0 9 --dropout 2 --every 10 --offset 1
  capture dropouts "$s" 2 --ebn0 9 --dropout 2 --every 10 --offset 6
  merged dropouts "$s" 2
  damage "$work/sent-$s.raw" $((s * 2)) >"$work/text-1.raw"
  damage "$work/sent-$s.raw" $((s * 2 + 1)) >"$work/text-2.raw"
  merged text "$s" 2 raw
done

# Speed: two 15-minute recordings (205 frames) at 6 dB; orbilog-demod on
# each, one after the other, against orbilog-merge on both; medians of 3 runs.
awk '/^UOSAT-2/ { n++ } n <= 205' "$work/full-1.raw" >"$work/sent-long.raw"
"$passsim" --pass-seed 1 --seed 901 --ebn0 6 "$work/sent-long.raw" "$work/long-1.wav"
"$passsim" --pass-seed 1 --seed 902 --ebn0 6 "$work/sent-long.raw" "$work/long-2.wav"
demod_both() { "$demod" "$work/long-1.wav" >/dev/null && "$demod" "$work/long-2.wav" >/dev/null; }
merge_both() { "$merge" "$work/long-1.wav" "$work/long-2.wav" >/dev/null; }
demod_s=$(for r in 1 2 3; do seconds demod_both; done | median)
merge_s=$(for r in 1 2 3; do seconds merge_both; done | median)
audio_s=$(awk -v b="$(stat -c %s "$work/long-1.wav")" 'BEGIN { printf "%.0f", (b - 44) / 2 / 48000 }')

{
  awk -v dm="$demod_s" -v mm="$merge_s" -v audio="$audio_s" '
    { key = $1 " " $3; fields[key] += $4; right[key] += $5; wrong[key] += $6; held[key] += $7; lost[key] += $8 }
    function pct(k) { return fields[k] ? 100 * right[k] / fields[k] : 0 }
    function row(name, what, k) {
      printf "| %s | %s | %d | %d | %.2f %% | %d | %d |\n", name, what, fields[k], right[k], pct(k), wrong[k], lost[k]
    }
    function target(text, met) { printf "- %s: %s\n", text, met ? "met" : "NOT MET" }
    END {
      printf "| condition | log | fields | right | right %% | wrong yet passing | lost (right in a capture, not merged) |\n"
      printf "|---|---|---|---|---|---|---|\n"
      row("two recordings, 6 dB", "each alone", "two6 one")
      row("two recordings, 6 dB", "merged", "two6 merged")
      row("three recordings, 5 dB", "each alone", "three5 one")
      row("three recordings, 5 dB", "merged", "three5 merged")
      row("two recordings, 9 dB, staggered 2 s dropouts", "each alone", "dropouts one")
      row("two recordings, 9 dB, staggered 2 s dropouts", "merged", "dropouts merged")
      row("two text logs, 5 % of fields failing", "each alone", "text one")
      row("two text logs, 5 % of fields failing", "merged", "text merged")
      all = 0; bad = 0
      for (k in fields) if (k ~ / merged$/) { all += fields[k]; bad += wrong[k] }
      printf "\nTargets (orbilog-merge):\n\n"
      target(sprintf("two recordings at 6 dB: >= 99.5 %% of fields right (%.2f %%; one alone %.2f %%)", pct("two6 merged"), pct("two6 one")), pct("two6 merged") >= 99.5)
      target(sprintf("three recordings at 5 dB: >= 99 %% (%.2f %%; one alone %.2f %%)", pct("three5 merged"), pct("three5 one")), pct("three5 merged") >= 99)
      target(sprintf("staggered dropouts: every field either capture holds right (%d of %d lost)", lost["dropouts merged"], held["dropouts merged"]), lost["dropouts merged"] == 0)
      target(sprintf("text logs with 5 %% failing: fails only where both fail (%d of %d lost), none wrong yet passing (%d)", lost["text merged"], held["text merged"], wrong["text merged"]), lost["text merged"] == 0 && wrong["text merged"] == 0)
      target(sprintf("wrong yet passing after the merge <= 1 in 10,000 fields (%d in %d)", bad, all), bad * 10000 <= all)
      target(sprintf("speed: merging two %d s recordings (%.2f s) takes at most demodulating both (%.2f s)", audio, mm, dm), mm <= dm)
    }' "$results"
} >"$work/figures.md"
cat "$work/figures.md"
if ((record)); then
  record_figures bench-merge <"$work/figures.md"
  echo "wrote the figures in docs/performance.md" >&2
fi

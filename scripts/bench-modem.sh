#!/usr/bin/env bash
# orbilog-demod against minimodem on recordings of real-shaped passes (20
# frames of orbilog-genlog --pass each, about 88 s of audio) made by the
# beacon and channel simulator (orbilog-modsim): clean in every form a
# station keeps, through clock error, tone tilt, DC offset and clipping, and
# white noise from 4 to 14 dB Eb/N0, PASSES passes per point (default 8).
# Both logs are scored field by field against the log sent, with Orbilog's
# decoding library (orbilog-modsim --score): a field is right when it passes
# its check and equals the field sent; wrong yet passing when it passes and
# differs. Prints every target as met or not, the speed against minimodem on
# the same file, draws docs/modem-fields.png and writes its figures into
# docs/performance.md.
#
#   bash scripts/bench-modem.sh [PASSES]
set -euo pipefail
export LC_ALL=C  # the figures are written with a decimal point, whatever the user's locale
cd "$(dirname "$0")/.."
source scripts/bench-lib.sh
passes=${1:-8}

command -v minimodem >/dev/null || { echo "bench-modem: minimodem is missing (bash scripts/deps.sh --test)" >&2; exit 1; }
build_for_bench orbilog-demod orbilog-modsim orbilog-genlog
demod=$PWD/build/bench/cli/orbilog-demod
modsim=$PWD/build/bench/modem/sim/orbilog-modsim
genlog=$PWD/build/bench/bench/orbilog-genlog
results=$work/results  # condition ebn0 modem fields right wrong headers found
: >"$results"

# The first 20 frames of pass S.
for ((s = 1; s <= passes; s++)); do
  "$genlog" --pass --seed "$s" "$work/full.raw"
  awk '/^UOSAT-2/ { n++ } n <= 20' "$work/full.raw" >"$work/sent-$s.raw"
done

# minimodem set to the beacon: 1200 baud, mark 2400 Hz, space 1200 Hz, one
# start bit, two stop bits, eight data bits of which the eighth is the
# parity; the parity bit is dropped, as a 7-bit terminal would.
minimodem_run() { minimodem --rx 1200 --mark 2400 --space 1200 --startbits 1 --stopbits 2 -8 -q -f "$1" | LC_ALL=C tr '\200-\377' '\000-\177'; }

# One recording of pass s in condition $name, decoded by both, scored.
run() {
  local name=$1 ebn0=$2 s=$3 ext=$4
  shift 4
  local file=$work/rec.$ext
  "$modsim" --seed "$s" "$@" "$work/sent-$s.raw" "$file"
  "$demod" "$file" >"$work/ours.raw" || true
  minimodem_run "$file" >"$work/theirs.raw" || true
  echo "$name $ebn0 orbilog $("$modsim" --score "$work/sent-$s.raw" "$work/ours.raw")" >>"$results"
  echo "$name $ebn0 minimodem $("$modsim" --score "$work/sent-$s.raw" "$work/theirs.raw")" >>"$results"
}

echo "recordings of $passes passes per condition..." >&2
for ((s = 1; s <= passes; s++)); do
  run clean-48k-16bit inf "$s" wav --rate 48000 --form wav16
  run clean-11025-8bit inf "$s" wav --rate 11025 --form wav8
  run clean-mp3 inf "$s" mp3 --rate 48000 --form mp3
  run clean-tones-swapped inf "$s" wav --swap
  run clean-dc-offset inf "$s" wav --dc 0.3
  run clean-clipped inf "$s" wav --clip 4
  run clock+2% 12 "$s" wav --ebn0 12 --clock 2
  run clock-2% 12 "$s" wav --ebn0 12 --clock -2
  run tilt+6dB 12 "$s" wav --ebn0 12 --tilt 6
  run tilt-6dB 12 "$s" wav --ebn0 12 --tilt -6
  run fm-10dB-75us inf "$s" wav --fm 10
  run phase-jumps 12 "$s" wav --ebn0 12 --discontinuous
  for ebn0 in 4 5 6 7 7.5 8 9 10 11 12 13 14; do
    run noise "$ebn0" "$s" wav --ebn0 "$ebn0"
  done
done

# Speed: each program on the same 48 kHz 16-bit recordings, clean and at
# 9 dB, five runs in turn, medians of the wall time.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v a="${start/,/.}" -v b="${end/,/.}" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
"$modsim" --seed 1 "$work/sent-1.raw" "$work/speed-clean.wav"
"$modsim" --seed 1 --ebn0 9 "$work/sent-1.raw" "$work/speed-9dB.wav"
frames=$(stat -c %s "$work/speed-clean.wav")
audio=$(awk -v bytes="$frames" 'BEGIN { printf "%.3f", (bytes - 44) / 2 / 48000 }')
declare -A t
for file in speed-clean speed-9dB; do
  ours="" theirs=""
  for ((run = 0; run < 5; run++)); do
    ours+="$(seconds taskset -c 0 "$demod" "$work/$file.wav") "
    theirs+="$(seconds taskset -c 0 minimodem --rx 1200 --mark 2400 --space 1200 --startbits 1 --stopbits 2 -8 -q -f "$work/$file.wav") "
  done
  t[$file-ours]=$(median <<<"$ours")
  t[$file-theirs]=$(median <<<"$theirs")
done

report=$work/report.txt
awk -v passes="$passes" -v audio="$audio" -v oc="${t[speed-clean-ours]}" -v mc="${t[speed-clean-theirs]}" \
    -v o9="${t[speed-9dB-ours]}" -v m9="${t[speed-9dB-theirs]}" -v curve="$work/curve.dat" '
{
  key = $1 "|" $2 "|" $3
  if (!(key in fields)) order[++n] = key
  fields[key] += $4; right[key] += $5; wrong[key] += $6; headers[key] += $7; found[key] += $8
}
function share(a, b) { return b > 0 ? 100 * a / b : 0 }
function verdict(ok) { return ok ? "met" : "NOT MET" }
BEGIN { OFS = "" }
END {
  printf "%d passes of 20 frames per condition; fields, right and wrong yet passing are sums\n\n", passes
  printf "| condition | Eb/N0 dB | demodulator | fields | right | right %% | wrong yet passing | headers found |\n"
  printf "|---|---|---|---|---|---|---|---|\n"
  for (i = 1; i <= n; i++) {
    split(order[i], k, "|")
    printf "| %s | %s | %s | %d | %d | %.2f | %d | %d of %d |\n", k[1], k[2], k[3], fields[order[i]], right[order[i]],
           share(right[order[i]], fields[order[i]]), wrong[order[i]], found[order[i]], headers[order[i]]
    if (k[1] == "noise") printf "%s %s %.4f\n", k[3], k[2], share(right[order[i]], fields[order[i]]) >> curve
  }
  printf "\nTargets (orbilog-demod):\n\n"
  ok = 1
  split("clean-48k-16bit clean-11025-8bit clean-mp3 clean-tones-swapped clean-dc-offset clean-clipped", clean, " ")
  for (c in clean) { key = clean[c] "|inf|orbilog"; if (right[key] != fields[key] || wrong[key] > 0) ok = 0 }
  printf "- clean at 48 kHz 16-bit, 11025 Hz 8-bit, MP3, tones swapped, DC offset, clipping: every field right: %s\n", verdict(ok)
  ok = 1
  split("clock+2% clock-2% tilt+6dB tilt-6dB", hard, " ")
  for (c in hard) { key = hard[c] "|12|orbilog"; if (share(right[key], fields[key]) < 99) ok = 0 }
  printf "- clock +-2 %%, tilt +-6 dB at 12 dB: at least 99 %% of fields right: %s\n", verdict(ok)
  key = "noise|9|orbilog"
  printf "- Eb/N0 9 dB: at least 99 %% of fields right (%.2f %%): %s\n", share(right[key], fields[key]), verdict(share(right[key], fields[key]) >= 99)
  key = "noise|7.5|orbilog"
  printf "- Eb/N0 7.5 dB (aim): %.2f %% right: %s\n", share(right[key], fields[key]), verdict(share(right[key], fields[key]) >= 99)
  worst = 0; ok = 1
  for (i = 1; i <= n; i++) {
    split(order[i], k, "|")
    if (k[1] == "noise" && k[3] == "orbilog") {
      rate = fields[order[i]] > 0 ? wrong[order[i]] / fields[order[i]] : 0
      if (rate > worst) { worst = rate; at = k[2] }
      if (rate > 0.001) ok = 0
    }
  }
  printf "- wrong yet passing at most 1 in 1,000 at every Eb/N0 from 4 to 14 dB (worst %.2f in 1,000%s): %s\n", 1000 * worst, (worst > 0 ? " at " at " dB" : ""), verdict(ok)
  key = "noise|9|orbilog"
  printf "- frame headers found at 9 dB at least 99 %% (%.2f %%): %s\n", share(found[key], headers[key]), verdict(share(found[key], headers[key]) >= 99)
  printf "- speed at 48 kHz on one core at least 200 x real time: clean %.0f x, 9 dB %.0f x: %s\n", audio / oc, audio / o9, verdict(audio / oc >= 200 && audio / o9 >= 200)
  printf "\nSpeed on the same %.1f s recordings (48 kHz 16-bit WAV, one core, medians of 5 runs):\n", audio
  printf "- clean: orbilog-demod %.3f s (%.0f x real time), minimodem %.3f s (%.0f x); orbilog-demod takes %.2f x minimodem'"'"'s time\n", oc, audio / oc, mc, audio / mc, oc / mc
  printf "- 9 dB: orbilog-demod %.3f s (%.0f x real time), minimodem %.3f s (%.0f x); orbilog-demod takes %.2f x minimodem'"'"'s time\n", o9, audio / o9, m9, audio / m9, o9 / m9
}' "$results" | tee "$report"

# The plot: fields right against Eb/N0, and what ideal hard decisions of
# non-coherent FSK would give: every bit of a field's six characters (seven
# data bits and parity) right, p = exp(-Eb/2N0) / 2.
grep '^orbilog ' "$work/curve.dat" | sort -k2 -g | awk '{ print $2, $3 }' >"$work/ours.dat"
grep '^minimodem ' "$work/curve.dat" | sort -k2 -g | awk '{ print $2, $3 }' >"$work/theirs.dat"
mkdir -p docs
gnuplot <<EOF
set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set output "docs/modem-fields.png"
set title "Fields right against Eb/N0 ($passes passes of 20 frames per point, white noise)"
set xlabel "Eb/N0 (dB)"
set ylabel "fields right (%)"
set xrange [4:14]
set yrange [0:101]
set grid
set key bottom right
ideal(x) = 100 * (1 - 0.5 * exp(-10**(x / 10) / 2))**48
plot "$work/ours.dat" using 1:2 with linespoints lw 2 pt 7 title "orbilog-demod", \
     "$work/theirs.dat" using 1:2 with linespoints lw 2 pt 5 title "minimodem 0.24", \
     ideal(x) with lines dt 2 lw 2 title "ideal hard-decision non-coherent FSK"
EOF

{
  echo "Each pass is the first 20 frames of \`orbilog-genlog --pass --seed S\` (S = 1 to $passes):"
  echo "about 88 s of audio, 1,400 fields, of which a few were damaged in the log itself"
  echo "(those must come out failing). \`orbilog-modsim\` sends it as the beacon does"
  echo "(phase-continuous FSK, 1200 baud, idle of up to 0.2 s before each frame) through"
  echo "the condition named, at 48 kHz 16-bit WAV unless named otherwise. White noise is set"
  echo "by Eb/N0 with Eb the signal's mean power over 1200 and N0 the noise variance over"
  echo "fs/2. \`orbilog-demod\` and \`minimodem --rx 1200 --mark 2400 --space 1200"
  echo "--startbits 1 --stopbits 2 -8\` (its eighth data bit, the parity, dropped) read the"
  echo "same file. Both logs are scored against the log sent with Orbilog's decoding"
  echo "library, as \`orbilog-decode\` reads a log: a field is right when it passes its"
  echo "check and equals the field sent; wrong yet passing when it passes and differs."
  echo "Received rows are matched to sent rows as a diff matches lines, so a lost row or"
  echo "header costs no field twice."
  echo
  cat "$report"
  echo
  echo "![Fields right against Eb/N0](modem-fields.png)"
  echo
  echo "The dashed curve is ideal hard-decision non-coherent FSK: p = exp(-Eb/2N0) / 2 per"
  echo "bit, and a field right when all 48 bits of its six characters are."
} | record_figures bench-modem
echo "wrote docs/modem-fields.png and the figures in docs/performance.md" >&2

#!/usr/bin/env bash
# orbilog-demod against minimodem on recordings of real-shaped passes (20
# frames of orbilog-genlog --pass each, about 88 s of audio) made by the
# beacon and channel simulator (orbilog-modsim): clean in every form a
# station keeps, through clock error, tone tilt, DC offset and clipping,
# clicks, an FM receiver near threshold, steady carriers, low rates, Ogg at
# its lowest quality, a pass rising out of the noise and falling back, and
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
: >"$work/above"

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
  # A rising pass also tells how many of its frames lie wholly above 8 dB.
  if [ "$name" = rising-pass ]; then
    "$modsim" --seed "$s" --frames-above 8 "$@" "$work/sent-$s.raw" "$file" >>"$work/above"
  else
    "$modsim" --seed "$s" "$@" "$work/sent-$s.raw" "$file"
  fi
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
  for deemph in 75 750; do
    run "fm-52dBHz-${deemph}us" inf "$s" wav --cn0 52 --deemph "$deemph"
    run "fm-50dBHz-${deemph}us" inf "$s" wav --cn0 50 --deemph "$deemph"
  done
  run clicks-10x inf "$s" wav --clicks 10 --click-level 10
  for hz in 300 1000 1800 2450 3000 3400; do
    run "carrier-${hz}Hz+10dB" inf "$s" wav --carrier "$hz" --carrier-db 10
  done
  run carrier-1000Hz+6dB inf "$s" wav --carrier 1000 --carrier-db 6
  run carrier-3000Hz+6dB inf "$s" wav --carrier 3000 --carrier-db 6
  run carrier-1000Hz+10dB 10 "$s" wav --carrier 1000 --carrier-db 10 --ebn0 10
  run carrier-2450Hz+6dB 10 "$s" wav --carrier 2450 --carrier-db 6 --ebn0 10
  run carrier-3000Hz+0dB 10 "$s" wav --carrier 3000 --carrier-db 0 --ebn0 10
  run rate-8000-16bit 10 "$s" wav --rate 8000 --form wav16 --ebn0 10
  run rate-11025-8bit 10 "$s" wav --rate 11025 --form wav8 --ebn0 10
  run ogg-lowest 10 "$s" ogg --form ogg-lowest --ebn0 10
  run rising-pass 14 "$s" wav --quiet 30 --ramp 10 --ebn0 14
  for ebn0 in 4 5 6 6.5 7 7.5 8 9 10 11 12 13 14; do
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
above=$(awk '{ n += $1 } END { print n + 0 }' "$work/above")
awk -v passes="$passes" -v audio="$audio" -v above="$above" -v oc="${t[speed-clean-ours]}" -v mc="${t[speed-clean-theirs]}" \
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
  key = "noise|6.5|orbilog"
  printf "- Eb/N0 6.5 dB: at least 99 %% of fields right (%.2f %%): %s\n", share(right[key], fields[key]), verdict(share(right[key], fields[key]) >= 99)
  key = "noise|6|orbilog"
  printf "- Eb/N0 6 dB: at least 98 %% of fields right (%.2f %%; aim 99 %%): %s\n", share(right[key], fields[key]), verdict(share(right[key], fields[key]) >= 98)
  worst = 0; ok = 1; at = ""
  for (i = 1; i <= n; i++) {
    split(order[i], k, "|")
    if (k[3] != "orbilog") continue
    rate = fields[order[i]] > 0 ? wrong[order[i]] / fields[order[i]] : 0
    if (rate > worst) { worst = rate; at = k[1] " " k[2] }
    if (rate > 0.0001) ok = 0
  }
  printf "- wrong yet passing at most 1 in 10,000 in every condition (worst %.2f in 10,000%s): %s\n", 10000 * worst, (worst > 0 ? ", " at : ""), verdict(ok)
  ok = 1; list = ""
  split("fm-52dBHz-75us fm-52dBHz-750us fm-50dBHz-75us fm-50dBHz-750us", fm, " ")
  for (c = 1; c <= 4; c++) {
    key = fm[c] "|inf|orbilog"; v = share(right[key], fields[key]); list = list sprintf(" %.2f", v)
    if (v < (c <= 2 ? 99 : 95)) ok = 0
  }
  printf "- FM at 52 dB-Hz at least 99 %%, at 50 dB-Hz at least 95 %%, 75 and 750 us (%s %%): %s\n", substr(list, 2), verdict(ok)
  key = "clicks-10x|inf|orbilog"
  printf "- clicks alone, 10 a second at 10 x the peak: at least 99 %% (%.2f %%): %s\n", share(right[key], fields[key]), verdict(share(right[key], fields[key]) >= 99)
  ok = 1; ok10 = 1
  for (i = 1; i <= n; i++) {
    split(order[i], k, "|")
    if (k[3] != "orbilog" || k[1] !~ /^carrier-/) continue
    if (k[2] == "inf" && right[order[i]] != fields[order[i]]) ok = 0
    if (k[2] == "10" && share(right[order[i]], fields[order[i]]) < 99) ok10 = 0
  }
  printf "- a steady carrier 300 to 3400 Hz up to 10 dB above the signal: clean every field right: %s; at 10 dB at least 99 %%: %s\n", verdict(ok), verdict(ok10)
  k8 = "rate-8000-16bit|10|orbilog"; k11 = "rate-11025-8bit|10|orbilog"; kogg = "ogg-lowest|10|orbilog"
  printf "- 8 kHz 16-bit and 11025 Hz 8-bit at 10 dB at least 99.9 %% (%.2f, %.2f %%): %s\n", share(right[k8], fields[k8]), share(right[k11], fields[k11]), verdict(share(right[k8], fields[k8]) >= 99.9 && share(right[k11], fields[k11]) >= 99.9)
  printf "- Ogg Vorbis at its lowest quality at 10 dB at least 99 %% (%.2f %%): %s\n", share(right[kogg], fields[kogg]), verdict(share(right[kogg], fields[kogg]) >= 99)
  key = "rising-pass|14|orbilog"
  printf "- a pass rising out of noise: every frame above 8 dB decoded (%d headers found, %d frames above 8 dB): %s\n", found[key], above, verdict(found[key] >= above)
  key = "noise|9|orbilog"
  printf "- frame headers found at 9 dB at least 99 %% (%.2f %%): %s\n", share(found[key], headers[key]), verdict(share(found[key], headers[key]) >= 99)
  printf "- speed at 48 kHz on one core at least 200 x real time: clean %.0f x, 9 dB %.0f x: %s\n", audio / oc, audio / o9, verdict(audio / oc >= 200 && audio / o9 >= 200)
  printf "- at least as fast as minimodem on one core (%.2f, %.2f x its time): %s\n", oc / mc, o9 / m9, verdict(oc <= mc && o9 <= m9)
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

# The second plot: fields right in every condition but plain white noise.
awk '$1 != "noise" { key = $1 (($2 == "inf") ? "" : " at " $2 " dB"); if (!(key in seen)) { seen[key] = 1; order[++n] = key }
     f[key "|" $3] += $4; r[key "|" $3] += $5 }
     END { for (i = 1; i <= n; i++) printf "\"%s\" %.3f %.3f\n", order[i], 100 * r[order[i] "|orbilog"] / f[order[i] "|orbilog"], 100 * r[order[i] "|minimodem"] / f[order[i] "|minimodem"] }' \
  "$results" >"$work/conditions.dat"
gnuplot <<EOF
set terminal pngcairo size 900,900 font "DejaVu Sans,10"
set output "docs/modem-conditions.png"
set title "Fields right by condition ($passes passes of 20 frames each)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set boxwidth 0.9
set xtics rotate by -60 scale 0
set yrange [0:101]
set ylabel "fields right (%)"
set grid ytics
set key bottom left opaque
set bmargin 12
plot "$work/conditions.dat" using 2:xtic(1) title "orbilog-demod", "" using 3 title "minimodem 0.24"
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
  echo "![Fields right by condition](modem-conditions.png)"
  echo
  echo "The dashed curve is ideal hard-decision non-coherent FSK: p = exp(-Eb/2N0) / 2 per"
  echo "bit, and a field right when all 48 bits of its six characters are."
} | record_figures bench-modem
echo "wrote docs/modem-fields.png, docs/modem-conditions.png and the figures in docs/performance.md" >&2

#!/usr/bin/env bash
# The web page in headless Chromium (puppeteer-core: npm ci) against its
# targets: orbilog.html's size, the time from load to ready, the sample log
# and a 501-frame pass (orbilog-genlog --pass) decoded and shown, a 10-minute
# 48 kHz recording made by the simulator (orbilog-modsim) demodulated, side
# by side with the native orbilog-demod on the same file, and the memory
# while a 1-hour recording is demodulated. With --record, the figures go into
# docs/performance.md.
#
#   bash scripts/bench-web.sh [--record]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source scripts/bench-lib.sh
record=false
[ "${1:-}" = --record ] && record=true

[ -e node_modules/puppeteer-core/package.json ] || npm ci --no-audit --no-fund >/dev/null
page=$(bash scripts/web.sh)
build_for_bench orbilog-demod orbilog-modsim orbilog-genlog
demod=$PWD/build/bench/cli/orbilog-demod
modsim=$PWD/build/bench/modem/sim/orbilog-modsim
genlog=$PWD/build/bench/bench/orbilog-genlog

# A pass is 501 frames of about 4.4 s of audio each: its first 136 frames
# make 10 minutes, two passes one after the other (818 frames) an hour.
"$genlog" --pass --seed 1 "$work/pass501.raw"
"$genlog" --pass --seed 2 "$work/pass2.raw"
awk '/^UOSAT-2/ { n++ } n <= 136' "$work/pass501.raw" >"$work/ten.raw"
{ cat "$work/pass501.raw"; awk '/^UOSAT-2/ { n++ } n <= 317' "$work/pass2.raw"; } >"$work/hour.raw"
"$modsim" --rate 48000 --ebn0 12 --seed 1 "$work/ten.raw" "$work/ten.wav"
"$modsim" --rate 48000 --ebn0 12 --seed 2 "$work/hour.raw" "$work/hour.wav"
# The same 10 minutes at the module's rate, for the demodulators alone.
"$modsim" --rate 9600 --form f32 --ebn0 12 --seed 1 "$work/ten.raw" "$work/ten.f32"
duration() { awk -v bytes="$(stat -c %s "$1")" 'BEGIN { printf "%.0f\n", (bytes - 44) / 2 / 48000 }'; }
ten_seconds=$(duration "$work/ten.wav")
hour_seconds=$(duration "$work/hour.wav")

native=()
for _ in 1 2 3; do native+=("$(seconds "$demod" "$work/ten.wav" -o "$work/native.raw")"); done
native_s=$(printf '%s\n' "${native[@]}" | median)
# CPU seconds, which a busy machine inflates less than the clock.
cpu() { /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{ print $1 + $2 }'; }
native_cpu=$(cpu "$demod" --rate 9600 --format f32 - <"$work/ten.f32")
module_cpu=$(node web/bench-module.mjs build/web/web/orbilog.wasm "$work/ten.f32")

figures=$(node web/bench.mjs "$page" samples/uo11-sample.raw "$work/pass501.raw" "$work/ten.wav" "$work/hour.wav")
value() { awk -v n="$1" '$1 == n { print $2 }' <<<"$figures"; }
size=$(stat -c %s "$page")
web_s=$(awk -v ms="$(value demod10)" 'BEGIN { printf "%.3f\n", ms / 1000 }')

report=$(
  awk -v size="$size" -v ready="$(value ready)" -v sample="$(value sample)" -v pass="$(value pass501)" \
      -v ten="$ten_seconds" -v web="$web_s" -v native="$native_s" -v hour="$hour_seconds" \
      -v hweb="$(value demod60)" -v idle="$(value memory_idle)" -v peak="$(value memory_peak)" \
      -v heap="$(value js_heap)" -v wasm="$(value wasm_memory)" -v ncpu="$native_cpu" -v mcpu="$module_cpu" '
    function met(ok) { return ok ? "met" : "NOT MET" }
    BEGIN {
      printf "| what | figure | target | |\n|---|---|---|---|\n"
      printf "| orbilog.html | %.2f MB | at most 2 MB | %s |\n", size / 1e6, met(size <= 2e6)
      printf "| load to ready | %d ms | 1 s | %s |\n", ready, met(ready <= 1000)
      printf "| sample log decoded and shown | %.1f ms | under 50 ms | %s |\n", sample, met(sample < 50)
      printf "| 501-frame pass decoded and shown | %.1f ms | under 100 ms | %s |\n", pass, met(pass < 100)
      printf "| %d s recording (48 kHz) demodulated, page | %.2f s = %.0fx real time | 150x | %s |\n", ten, web, ten / web, met(ten / web >= 150)
      printf "| the same, native orbilog-demod | %.2f s = %.0fx real time | page within 2x | %s |\n", native, ten / native, met(web <= 2 * native)
      printf "| the demodulator alone at 9600 Hz, CPU: module in Node / native | %.2f s = %.0fx / %.2f s = %.0fx real time | module within 2x | %s |\n", mcpu, ten / mcpu, ncpu, ten / ncpu, met(mcpu <= 2 * ncpu)
      printf "| %d s recording, page | %.1f s | | |\n", hour, hweb / 1000
      printf "| memory of the browser, idle / peak during the hour | %d / %d MiB | flat (a few minutes of samples: under 200 MiB more) | %s |\n", idle, peak, met(peak - idle < 200)
      printf "| after the hour: JS heap / module memory | %s / %s MiB | | |\n", heap, wasm
    }')
echo "$report"
if $record; then
  { echo "## The web page"; echo; echo "$report"; } | record_figures web
fi

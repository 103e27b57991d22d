#!/usr/bin/env bash
# A pass captured live: a PulseAudio server of the test's own (a private
# runtime folder, a null sink "beacon"), a recording of the sample log with
# a second of the beacon's idle in front played into the sink, its monitor
# captured from before the first sound to after the last three ways: as raw
# samples piped into orbilog-demod, as a station pipes a sound card; by
# orbilog-demod --pulse itself, ended by SIGINT; and by another that the
# server's going away ends. The same samples also go to orbilog-demod --udp
# as datagrams on loopback, ended by SIGTERM. Every log must be exactly what
# orbilog-demod makes of the recording file. The server is ended, by its
# process id, however the test ends. Skips (77) only where no sound server
# can start at all.
#
#   live-capture.sh ORBILOG-DEMOD ORBILOG-MODSIM SAMPLE-LOG
set -euo pipefail
demod=$1 modsim=$2 sample=$3

for tool in pulseaudio paplay parec pactl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (bash scripts/deps.sh --test)"; exit 77; }
done

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
server=""
capture=""
pulse=""
survivor=""
udp=""
finish() {
  for child in "$capture" "$pulse" "$survivor" "$udp"; do
    [ -n "$child" ] && kill "$child" 2>/dev/null || true
  done
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

# As root it warns that it is not meant to run so, and runs. The sink does
# not rewind: a sink that mixes a new stream into what it already rendered
# hands the monitor's recorder only what follows, and the first second or
# so of the pass never reaches the capture.
if ! pulseaudio -n --daemonize=yes --exit-idle-time=-1 \
     --load="module-native-protocol-unix auth-anonymous=1" \
     --load="module-null-sink sink_name=beacon rate=48000 channels=1 norewinds=1" 2>"$work/server.log"; then
  echo "SKIP: pulseaudio did not start: $(cat "$work/server.log")"
  exit 77
fi
server=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
# Should this script be killed outright, the server goes all the same.
(while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$server" 2>/dev/null) >/dev/null 2>&1 &

"$modsim" --lead 1 "$sample" "$work/pass.wav"
"$demod" "$work/pass.wav" >"$work/from-file.raw"

parec --device=beacon.monitor --raw --format=s16le --rate=48000 --channels=1 >"$work/captured.s16" &
capture=$!
"$demod" --pulse beacon.monitor -o "$work/pulse.raw" 2>"$work/pulse.err" &
pulse=$!
"$demod" --pulse beacon.monitor >"$work/survivor.raw" 2>"$work/survivor.err" &
survivor=$!
# Playing starts once the captures are there: then none of the sound is missed.
for _ in $(seq 100); do
  [ "$(pactl list short source-outputs | wc -l)" = 3 ] && break
  sleep 0.05
done
[ "$(pactl list short source-outputs | wc -l)" = 3 ] || { echo "the captures did not connect"; exit 1; }
sleep 0.5  # silence first, as a sound card gives before the pass
paplay --device=beacon "$work/pass.wav"
sleep 0.5  # and after it
kill "$capture"
wait "$capture" || true
capture=""
kill -INT "$pulse"
status=0
wait "$pulse" || status=$?
pulse=""
[ "$status" = 0 ] || { echo "orbilog-demod --pulse ended by SIGINT with status $status: $(cat "$work/pulse.err")"; exit 1; }

# The server goes away under the other: a warning, the log whole, status 1.
kill "$server"
status=0
wait "$survivor" || status=$?
survivor=""
grep -q "^orbilog-demod: beacon.monitor: the sound server went away" "$work/survivor.err" && [ "$status" = 1 ] ||
  { echo "orbilog-demod --pulse, its server gone: status $status, $(cat "$work/survivor.err")"; exit 1; }

# Datagrams of a tenth of a second, five times as fast as the sound goes.
port=$((20000 + $$ % 20000))
"$demod" --udp "127.0.0.1:$port" -o "$work/udp.raw" 2>"$work/udp.err" &
udp=$!
sleep 0.5
exec 3>"/dev/udp/127.0.0.1/$port"
size=$(stat -c %s "$work/captured.s16")
for ((at = 0; at * 9600 < size; at++)); do
  dd if="$work/captured.s16" bs=9600 skip="$at" count=1 status=none >&3
  sleep 0.02
done
exec 3>&-
sleep 0.5
kill -TERM "$udp"
status=0
wait "$udp" || status=$?
udp=""
[ "$status" = 0 ] || { echo "orbilog-demod --udp ended by SIGTERM with status $status: $(cat "$work/udp.err")"; exit 1; }

"$demod" --rate 48000 - <"$work/captured.s16" >"$work/live.raw"
for log in live pulse survivor udp; do
  if ! cmp -s "$work/from-file.raw" "$work/$log.raw"; then
    echo "the log captured live ($log) differs from the recording's:"
    diff <(cat -A "$work/from-file.raw") <(cat -A "$work/$log.raw") | head -20
    exit 1
  fi
done
echo "captured $(stat -c %s "$work/captured.s16") bytes; each log, $(stat -c %s "$work/live.raw") bytes, is the recording's"

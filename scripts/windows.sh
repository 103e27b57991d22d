#!/usr/bin/env bash
# Builds the decoding library, orbilog-decode.exe and the library's test suite
# for 64-bit Windows with MinGW-w64 into build/windows/, runs the suite under
# Wine in a throwaway prefix, and checks that orbilog-decode.exe prints,
# byte for byte, what the Linux build prints, and exits with the same status.
#
# Not part of scripts/test.sh: it installs a cross compiler and Wine, which
# the Linux build does not need. Its packages are listed here, not in deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

# Its own packages, not part of the build's list.
scripts/deps.sh g++-mingw-w64-x86-64 wine64 googletest
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# The Linux side of the comparison, and the log generator, built natively.
scripts/deps.sh --test
if [ ! -f build/default/CMakeCache.txt ]; then cmake --preset default; fi
cmake --build --preset default -j"$(nproc)" --target orbilog-decode orbilog-genlog

# The Windows side.
if [ ! -f build/windows/CMakeCache.txt ]; then cmake --preset windows; fi
cmake --build --preset windows -j"$(nproc)" --target telemetry orbilog-decode telemetry_tests
built=$SECONDS

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine WINEDEBUG=-all
# Wine turns the command line into UTF-16 from the locale's encoding.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
cleanup() {
  # Stop this prefix's Wine server and wait for it before the prefix goes.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
"$wine" wineboot --init >/dev/null 2>&1

echo "== telemetry_tests.exe under Wine"
"$wine" build/windows/tests/telemetry/telemetry_tests.exe --gtest_brief=1

# The logs: the sample under a name beyond ASCII (and beyond the ANSI code
# page), a generated log, and one cut after 501 frames.
logs=$scratch/logs
mkdir -p "$logs"
cp samples/uo11-sample.raw "$logs/Messung-Überflug.raw"
cp samples/uo11-sample.raw "$logs/Überflug-ω.raw"
build/default/bench/orbilog-genlog --size 20 --frames 501 --damage 3 --seed 7 "$logs/generated.raw" >/dev/null
build/default/bench/orbilog-genlog --size 2 --frames 520 --damage 3 --seed 8 "$logs/cut.raw" >/dev/null
mkdir "$logs/folder.raw"

linux=$root/build/default/cli/orbilog-decode
windows=$root/build/windows/cli/orbilog-decode.exe
failures=0
# Runs both programs in the logs folder with the same arguments and compares
# standard output, standard error and exit status; expects the given status.
compare() {
  local expected=$1
  shift
  local lin_status=0 win_status=0
  (cd "$logs" && "$linux" "$@" >"$scratch/lin.out" 2>"$scratch/lin.err") || lin_status=$?
  (cd "$logs" && "$wine" "$windows" "$@" >"$scratch/win.out" 2>"$scratch/win.err") || win_status=$?
  local verdict=ok
  if [ "$lin_status" != "$expected" ] || [ "$win_status" != "$expected" ]; then
    verdict="exit status $win_status on Windows, $lin_status on Linux, $expected expected"
  elif ! cmp -s "$scratch/lin.out" "$scratch/win.out"; then
    verdict="standard output differs: $(cmp "$scratch/lin.out" "$scratch/win.out" 2>&1 | head -1)"
  elif ! cmp -s "$scratch/lin.err" "$scratch/win.err"; then
    verdict="standard error differs: $(head -c 300 "$scratch/win.err")"
  fi
  printf '%-52s %s\n' "orbilog-decode.exe $*" "$verdict"
  if [ "$verdict" != ok ]; then failures=$((failures + 1)); fi
}

echo "== orbilog-decode.exe against the Linux build"
compare 0 Messung-Überflug.raw
compare 0 Überflug-ω.raw
compare 0 --csv Messung-Überflug.raw
compare 0 generated.raw
compare 0 --csv generated.raw
compare 0 cut.raw
compare 1 missing.raw
compare 1 folder.raw
compare 0 --help
compare 2 --bogus

printf 'orbilog-decode.exe: %s bytes, no DLL beside it: ' "$(stat -c %s "$windows")"
if x86_64-w64-mingw32-objdump -p "$windows" | grep -qiE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
  echo "no, it needs a MinGW runtime DLL"
  failures=$((failures + 1))
else
  echo yes
fi
echo "windows.sh: built in $((built - started)) s, whole run $((SECONDS - started)) s"
if ((failures)); then
  echo "windows.sh: $failures check(s) failed"
  exit 1
fi

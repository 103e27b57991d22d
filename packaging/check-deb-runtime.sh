#!/usr/bin/env bash
# Checks that the Debian package starts with what its Depends bring, without
# Recommends: every file the installed programs load at run time must belong
# to a package reached from Depends (apt-cache depends --recurse
# --no-recommends), or to one every Debian system has (Essential or
# Priority required).
#
# The run-time files are found by starting the programs as unpacked from the
# package under strace: the window on the offscreen platform for a few
# seconds (fonts, styles, image formats), and once more on the xcb platform
# with no display, which loads the X11 platform plugin and its libraries
# before it gives up.
#
# Usage: check-deb-runtime.sh BUILD_DIR   (or: check-deb-runtime.sh --deb FILE)
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "${1:-}" = --deb ]; then
  deb=$(realpath "$2")
else
  build=$(cd "$1" && pwd)
  (cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
  deb=$(ls "$work"/out/orbilog_*.deb)
fi
root=$work/root
# LeakSanitizer cannot run under ptrace: on a sanitizer build the programs
# traced here leave the leak checks to the rest of the tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
dpkg-deb -x "$deb" "$root"
status=0

# The programs start from the unpacked package.
if ! "$root/usr/bin/orbilog" --version | grep -q '^orbilog '; then
  echo "orbilog --version from the package does not answer"
  status=1
fi
if ! "$root/usr/bin/orbilog-decode" --version | grep -q '^orbilog-decode '; then
  echo "orbilog-decode --version from the package does not answer"
  status=1
fi
# The programs on a recording of the beacon, which brings in the libraries
# that read sound files: made with the build's own simulator.
recording=$work/pass.flac
if [ -x "$build/modem/sim/orbilog-modsim" ] && "$build/modem/sim/orbilog-modsim" --form flac \
    "$(dirname "$0")/../samples/uo11-sample.raw" "$recording"; then
  for program in orbilog-demod orbilog-decode orbilog-merge; do
    if ! strace -f -qq -z -e trace=open,openat -o "$work/$program.trace" "$root/usr/bin/$program" "$recording" \
        > "$work/$program.out" 2>&1; then
      echo "$program from the package does not read a recording:"
      cat "$work/$program.out"
      status=1
    fi
  done
else
  echo "no simulator in $build to make a recording with: the sound libraries are not checked"
  status=1
fi
window_status=0
QT_QPA_PLATFORM=offscreen HOME=$work timeout 5 \
  strace -f -qq -z -e trace=open,openat -o "$work/offscreen.trace" "$root/usr/bin/orbilog" \
  > "$work/offscreen.log" 2>&1 || window_status=$?
if [ "$window_status" != 124 ]; then
  echo "the window from the package ended with status $window_status instead of running until stopped:"
  cat "$work/offscreen.log"
  status=1
fi
# Without a display the xcb platform aborts once its plugin is loaded.
bash -c '"$@" > "$0" 2>&1' "$work/xcb.log" env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$work" \
  timeout 10 strace -f -qq -z -e trace=open,openat -o "$work/xcb.trace" "$root/usr/bin/orbilog" 2>/dev/null || true
if ! grep -q 'platforms/libqxcb\.so' "$work/xcb.trace"; then
  echo "the xcb platform plugin was not loaded:"
  cat "$work/xcb.log"
  status=1
fi

# Every file opened with success outside the package, the home folder and
# the kernel's file systems. Files that the C library and fontconfig read
# only when they are there are left out.
sed -nE 's/^[0-9]+ +open(at)?\((AT_FDCWD, )?"([^"]+)".*= [0-9]+$/\3/p' "$work"/*.trace |
  grep -vE "^($work|/proc/|/sys/|/dev/|/tmp/|/run/)" |
  grep -vE '^(/etc/(ld\.so\.cache|nsswitch\.conf|passwd|group|localtime)|/usr/lib/locale/|/usr/share/locale/|/var/cache/fontconfig/|/etc/fonts/conf\.d/)' |
  sort -u | while read -r file; do [ -d "$file" ] || echo "$file"; done > "$work/files"

# Their packages, asked of dpkg at once, by the path opened and by the real path.
xargs -r -d '\n' realpath < "$work/files" > "$work/real"
paste "$work/files" "$work/real" > "$work/pairs"
sort -u "$work/files" "$work/real" | xargs -r -d '\n' dpkg -S 2>/dev/null |
  awk '{ i = index($0, ": "); owner = substr($0, 1, i - 1); sub(/[:,].*/, "", owner); print substr($0, i + 2) "\t" owner }' \
  > "$work/owned" || true
awk -F'\t' 'NR == FNR { if (!($1 in owner)) owner[$1] = $2; next }
            { o = ($1 in owner) ? owner[$1] : (($2 in owner) ? owner[$2] : ""); print o "\t" $1 "\t" $2 }' \
  "$work/owned" "$work/pairs" > "$work/owners"
while IFS=$'\t' read -r owner file real; do
  if [ -z "$owner" ]; then echo "run-time file of no package: $file"; status=1; fi
done < "$work/owners"

# What Depends reach, alternatives included.
depends=$(dpkg-deb -f "$deb" Depends)
mapfile -t roots < <(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/:any//; s/ //g' | grep -v '^$' | sort -u)
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances "${roots[@]}" 2>/dev/null | sed -nE 's/^ *\|?(Pre)?Depends: <?([^>]+)>?$/\2/p; s/^([^ ].*)$/\1/p' |
  sed 's/:any$//' | sort -u > "$work/reached"

# Files that may come from packages outside Depends:
# - a Qt plugin other than the platform plugins used (xcb and offscreen), and
#   what only it loads: Qt opens the plugins it finds, and Orbilog needs none
#   of them (its icons are PNG), so their packages are extras of this machine;
# - a font, as long as Depends reach a font package: fontconfig picks among
#   the fonts there are.
: > "$work/extras"
while IFS=$'\t' read -r owner file real; do
  case "$real" in
    */qt6/plugins/platforms/libqxcb.so|*/qt6/plugins/platforms/libqoffscreen.so) ;;
    */qt6/plugins/*)
      if ! grep -qx "$owner" "$work/reached"; then
        echo "$owner" >> "$work/extras"
        ldd "$real" | sed -nE 's/.* => (\/[^ ]+) .*/\1/p' | xargs -r -d '\n' realpath >> "$work/extras"
      fi ;;
  esac
done < "$work/owners"
fonts_reached=$(grep -c '^fonts-' "$work/reached" || true)

while IFS=$'\t' read -r owner file real; do
  [ -z "$owner" ] && continue
  if grep -qx "$owner" "$work/reached" || grep -qxF -e "$owner" -e "$real" "$work/extras"; then continue; fi
  case "$real" in /usr/share/fonts/*) if ((fonts_reached)); then continue; fi ;; esac
  fields=$(apt-cache show "$owner" 2>/dev/null | sed -nE 's/^(Essential|Priority): //p' | sort -u | tr '\n' ' ')
  if grep -qE 'yes|required' <<<"$fields"; then continue; fi
  echo "not reached through Depends: $owner ($file)"
  status=1
done < "$work/owners"

if [ -s "$work/extras" ]; then
  echo "extras of this machine, not needed: $(grep -v / "$work/extras" | sort -u | tr '\n' ' ')"
fi
if ((status == 0)); then
  echo "$(wc -l < "$work/files") run-time files of $(cut -f1 "$work/owners" | sort -u | wc -l) packages, all reached through Depends or extras"
fi
exit $status

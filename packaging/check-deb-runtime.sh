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
dpkg-deb -x "$deb" "$root"
status=0

# The programs start from the unpacked package.
# TODO(lead): once `orbilog --version` is merged, check it here in place of
# orbilog-decode --help: "$root/usr/bin/orbilog" --version | grep -q '^orbilog '
if ! "$root/usr/bin/orbilog-decode" --help | grep -q '^Usage: orbilog-decode'; then
  echo "orbilog-decode from the package does not start"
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
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME=$work timeout 10 \
  strace -f -qq -z -e trace=open,openat -o "$work/xcb.trace" "$root/usr/bin/orbilog" \
  > "$work/xcb.log" 2>&1 || true
if ! grep -q 'platforms/libqxcb\.so' "$work/xcb.trace"; then
  echo "the xcb platform plugin was not loaded:"
  cat "$work/xcb.log"
  status=1
fi

# Every file opened with success outside the package, the home folder and
# the kernel's file systems, and the packages that own them.
sed -nE 's/^[0-9]+ +open(at)?\((AT_FDCWD, )?"([^"]+)".*= [0-9]+$/\3/p' "$work"/*.trace |
  grep -vE "^($work|/proc/|/sys/|/dev/|/tmp/|/run/)" | sort -u > "$work/files"
: > "$work/owners"
while read -r file; do
  [ -d "$file" ] && continue
  real=$(realpath "$file")
  owner=$( { dpkg -S "$file" 2>/dev/null || dpkg -S "$real" 2>/dev/null || true; } | head -1 | cut -d: -f1)
  if [ -z "$owner" ]; then
    case "$file" in
      /etc/ld.so.cache|/usr/lib/locale/locale-archive|/etc/fonts/conf.d/*|/var/cache/*|/usr/share/fonts/*/.uuid) ;;
      *) echo "run-time file of no package: $file"; status=1 ;;
    esac
    continue
  fi
  echo "$owner $file" >> "$work/owners"
done < "$work/files"

# What Depends reach, alternatives included.
depends=$(dpkg-deb -f "$deb" Depends)
mapfile -t roots < <(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/:any//; s/ //g' | grep -v '^$' | sort -u)
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances "${roots[@]}" 2>/dev/null | sed -nE 's/^ *\|?(Pre)?Depends: <?([^>]+)>?$/\2/p; s/^([^ ].*)$/\1/p' |
  sed 's/:any$//' | sort -u > "$work/reached"

while read -r owner; do
  if grep -qx "$owner" "$work/reached"; then continue; fi
  fields=$(apt-cache show "$owner" 2>/dev/null | sed -nE 's/^(Essential|Priority): //p' | sort -u | tr '\n' ' ')
  if grep -qE 'yes|required' <<<"$fields"; then continue; fi
  echo "not reached through Depends: $owner ($(grep "^$owner " "$work/owners" | head -1 | cut -d' ' -f2))"
  status=1
done < <(cut -d' ' -f1 "$work/owners" | sort -u)

if ((status == 0)); then
  echo "$(wc -l < "$work/files") run-time files of $(cut -d' ' -f1 "$work/owners" | sort -u | wc -l) packages, all reached through Depends"
fi
exit $status

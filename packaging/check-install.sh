#!/usr/bin/env bash
# Installs a build into a temporary folder and checks what lands there.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/usr" > /dev/null

status=0
for path in \
    bin/orbilog bin/orbilog-decode bin/orbilog-demod bin/orbilog-merge \
    share/applications/org.orbilog.Orbilog.desktop \
    share/metainfo/org.orbilog.Orbilog.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.orbilog.Orbilog.svg \
    share/man/man1/orbilog-decode.1 share/man/man1/orbilog-demod.1 share/man/man1/orbilog-merge.1; do
  if [ ! -e "$stage/usr/$path" ]; then
    echo "missing: $path"
    status=1
  fi
done

desktop-file-validate "$stage/usr/share/applications/org.orbilog.Orbilog.desktop"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.orbilog.Orbilog.metainfo.xml"
if grep -q '^MimeType=' "$stage/usr/share/applications/org.orbilog.Orbilog.desktop"; then
  echo "the desktop entry claims a file type"
  status=1
fi
"$stage/usr/bin/orbilog-decode" --help | grep -q '^Usage: orbilog-decode' || { echo "installed orbilog-decode does not run"; status=1; }

# The program, its manual page and the metainfo give the project's version.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for program in orbilog-decode orbilog-demod orbilog-merge; do
  [ "$("$stage/usr/bin/$program" --version)" = "$program $version" ] ||
    { echo "$program --version does not give $version"; status=1; }
  grep -q "^\.TH ${program^^} 1 .* \"Orbilog $version\"" "$stage/usr/share/man/man1/$program.1" ||
    { echo "the manual page of $program does not give $version"; status=1; }
done
grep -q "<release version=\"$version\"" "$stage/usr/share/metainfo/org.orbilog.Orbilog.metainfo.xml" ||
  { echo "the metainfo does not give $version"; status=1; }
exit $status

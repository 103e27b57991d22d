#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks its contents and
# declared dependencies.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/orbilog_*.deb)

contents=$(dpkg-deb -c "$deb")
status=0
for path in \
    ./usr/bin/orbilog ./usr/bin/orbilog-decode ./usr/bin/orbilog-demod ./usr/bin/orbilog-merge \
    ./usr/share/applications/org.orbilog.Orbilog.desktop \
    ./usr/share/metainfo/org.orbilog.Orbilog.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.orbilog.Orbilog.svg \
    ./usr/share/man/man1/orbilog-decode.1 ./usr/share/man/man1/orbilog-demod.1 ./usr/share/man/man1/orbilog-merge.1; do
  if ! grep -q " $path\$" <<<"$contents"; then
    echo "not in the package: $path"
    status=1
  fi
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6charts6 libqt6svg6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  if ! grep -q "$library" <<<"$depends"; then
    echo "not declared as a dependency: $library (Depends: $depends)"
    status=1
  fi
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if [ "$(dpkg-deb -f "$deb" Version)" != "$version" ]; then
  echo "the package's version is not $version"
  status=1
fi
exit $status

#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package
# build/orbilog_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
(cd build && cpack -G DEB)
ls build/orbilog_*.deb

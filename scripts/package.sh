#!/usr/bin/env bash
# Installs what is missing (dpkg-dev and file, which make the package, come
# with the test list), builds, and makes the Debian package
# build/default/orbilog_VERSION_ARCH.deb, and the web page
# build/web/orbilog.html (scripts/web.sh); prints the path of each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
scripts/build.sh
(cd build/default && cpack -G DEB)
ls build/default/orbilog_*.deb
scripts/web.sh

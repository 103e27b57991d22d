#!/usr/bin/env bash
# Installs what is missing (scripts/deps.sh --web), then builds the web
# page: the WebAssembly module (the web preset, into
# build/web/) and the page around it, then prints the path of the one
# self-contained file, build/web/orbilog.html, which works opened from a disk.
# build/web/site/ holds the same page unbundled, for a web host.
#
#   bash scripts/web.sh            build, print the path of orbilog.html
#   bash scripts/web.sh --serve    build, then serve build/web/site on
#                                  http://127.0.0.1:PORT/ (PORT: 8000, or $ORBILOG_WEB_PORT)
set -euo pipefail
cd "$(dirname "$0")/.."
serve=false
case ${1:-} in
    --serve) serve=true ;;
    "") ;;
    *) echo "usage: $0 [--serve]" >&2; exit 2 ;;
esac
scripts/deps.sh --web >&2
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)" >/dev/null
node web/bundle.mjs web/page build/web/web/orbilog.wasm build/web >/dev/null
page=$PWD/build/web/orbilog.html
if $serve; then
    port=${ORBILOG_WEB_PORT:-8000}
    echo "serving build/web/site on http://127.0.0.1:$port/ (Ctrl+C ends)" >&2
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
fi
echo "$page"

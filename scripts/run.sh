#!/usr/bin/env bash
# Installs what building and running need, when missing, builds the programs
# (the "run" preset: no tests, no benchmarks), and starts Orbilog.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh run
exec build/run/desktop/orbilog

#!/usr/bin/env bash
# Installs what is missing, builds, and decodes the sample log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build/cli/orbilog-decode samples/uo11-sample.raw

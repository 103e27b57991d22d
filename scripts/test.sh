#!/usr/bin/env bash
# Installs what is missing (the packages of building and of testing, and the
# locales the tests run under), builds with warnings as errors (the "ci"
# preset) and the web page (scripts/web.sh, with puppeteer-core from npm ci
# for its browser tests), checks that the install lists cover what both
# builds used, and runs every test; then runs them all again on a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for
# 30 seconds. Any warning, failure or finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
scripts/locales.sh
scripts/build.sh ci
scripts/web.sh >/dev/null
npm ci --no-audit --no-fund
scripts/check-deps.sh build/ci
scripts/check-deps.sh build/web
ctest --preset ci -j"$(nproc)"
scripts/sanitize.sh
scripts/fuzz.sh 30

#!/usr/bin/env bash
# One browser test file under node's test runner; 77 (skipped) when what it
# needs is not there: the page, chromium, or puppeteer-core from npm ci.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
for need in "${ORBILOG_PAGE:?}" "${ORBILOG_CHROMIUM:-/usr/bin/chromium}" "$top/node_modules/puppeteer-core/package.json"; do
    if [[ ! -e $need ]]; then
        echo "skipped: $need is missing (bash scripts/web.sh builds the page; npm ci installs puppeteer-core)"
        exit 77
    fi
done
exec "${ORBILOG_NODE:-node}" --test --test-reporter=spec "$1"

#!/usr/bin/env bash
# The browser build's figures against the native build, in headless Chromium:
#   bench/web/run.sh [frame|load|phone...]   (default: all)
# Builds what is missing (build/web through scripts/web.sh, build/release through its preset).
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/web.sh --build-only >/dev/null
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tarnwick >/dev/null
[ -d tests/web/node_modules/puppeteer-core ] ||
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node bench/web/run.mjs build/web/site build/release/tarnwick "$@"

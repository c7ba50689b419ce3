#!/usr/bin/env bash
# The browser build's checks: builds the page (scripts/web.sh --build-only), then drives it in
# Debian's headless Chromium with its software WebGL (tests/web/run.mjs, puppeteer-core pinned in
# tests/web/package-lock.json; it uses the installed browser and downloads none). Arguments name
# the checks to run (default: all). Anything missing that cannot be installed stops it with an
# error: no check is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

# The machine's node and npm may come from elsewhere than Debian; node 18 or later serves.
packages=(chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
./scripts/install-deps.sh "${packages[@]}"
for tool in chromium node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "error: the browser checks need $tool, which is not installed and could not be" >&2
    echo "installed (Debian packages chromium and nodejs)" >&2
    exit 1
  fi
done

./scripts/web.sh --build-only
if [ ! -d tests/web/node_modules/puppeteer-core ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || {
    echo "error: cannot install the browser test runner's packages (npm ci in tests/web)" >&2
    exit 1
  }
fi
# The first frame is compared with the desktop build's window.
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tarnwick tarnwick-server >/dev/null
TW_NATIVE=build/release/tarnwick node tests/web/run.mjs build/web/site tests/scripts "$@"

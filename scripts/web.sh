#!/usr/bin/env bash
# Installs what is missing, builds the browser version into build/web/ and serves it on
# localhost, printing the address to open. Open it on a phone on the same network through any
# forwarding you trust; the server itself listens on this machine only.
#   scripts/web.sh [--build-only] [--port N]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh

serve=1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port=$2; shift ;;
    *) echo "usage: $0 [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

./scripts/install-deps.sh
# Emscripten and what building the libraries from their Debian sources takes (apt-get source,
# and tclsh for SQLite's one-file source).
./scripts/install-deps.sh emscripten node-acorn dpkg-dev tcl python3

libs=$(scripts/web-libs.sh)
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DTW_WEB_LIBS="$libs" \
  -DBUILD_TESTING=OFF -DTW_BUILD_BENCH=OFF >/dev/null
cmake --build build/web -j "$(nproc)" --target tarnwick
site=build/web/site
echo "built the page in $site ($(du -sh "$site" | cut -f1))"
[ "$serve" -eq 1 ] || exit 0

echo "serving the game at http://localhost:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"

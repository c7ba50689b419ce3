#!/usr/bin/env bash
# Installs what is missing, builds the browser version into build/web/site and serves it,
# printing the address to open:
#   scripts/web.sh [--build-only] [--host ADDR] [--port N]    (default 127.0.0.1:8080)
# --host 0.0.0.0 serves every network this machine is on: a phone on the same network opens
# one of the addresses printed. The address and port are checked before the build.
# The game's games server runs beside the site on loopback (the embedded store) and the site
# passes the page's /v1/ requests on to it, so the page finds its leaderboard on its own origin.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh

serve=1
host=127.0.0.1
port=8080
usage="usage: $0 [--build-only] [--host ADDR] [--port N]"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --host | --port)
      [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
      if [ "$1" = --host ]; then host=$2; else port=$2; fi
      shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
site=build/web/site

./scripts/install-deps.sh
# Emscripten and what building the libraries from their Debian sources takes (apt-get source,
# and tclsh for SQLite's one-file source); fontTools cuts the font down to the UI's glyphs.
./scripts/install-deps.sh emscripten node-acorn dpkg-dev tcl python3 python3-fonttools

# The site's server, as its own small program: other servers can be started beside it here.
serve_site=(node scripts/serve-site.mjs "$site" --host "$host" --port "$port")
[ "$serve" -eq 0 ] || "${serve_site[@]}" --check

libs=$(scripts/web-libs.sh)
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DTW_WEB_LIBS="$libs" \
  -DBUILD_TESTING=OFF -DTW_BUILD_BENCH=OFF >/dev/null
cmake --build build/web -j "${TW_JOBS:-$(nproc)}" --target tw_web_site
echo "built the site in $site ($(du -sh --exclude='*.br' --exclude='*.gz' "$site" | cut -f1))"
[ "$serve" -eq 1 ] || exit 0

if [ "$host" = 0.0.0.0 ] || [ "$host" = "::" ]; then
  echo "on a phone on the same network, open one of:"
  for address in $(hostname -I 2>/dev/null); do
    case "$address" in *:*) address="[$address]" ;; esac
    echo "  http://$address:$port/"
  done
fi
cmake --preset release >/dev/null
cmake --build --preset release -j "${TW_JOBS:-$(nproc)}" --target tarnwick-server
source scripts/games-server.sh
start_games_server ./build/release/server/tarnwick-server --port 0
run_beside_games_server "${serve_site[@]}" --games-server "$games_server_url"

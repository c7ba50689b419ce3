#!/usr/bin/env bash
# Installs what is missing, builds the game and its games server, starts the server on this
# machine (loopback, the embedded store) and plays against it; the server stops with the game,
# and both stop when this script is stopped (Ctrl-C, TERM, a closed terminal). With
# TARNWICK_GAMES_SERVER set the game uses that server instead. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tarnwick tarnwick-server
if [ -n "${TARNWICK_GAMES_SERVER:-}" ]; then
  exec ./build/release/tarnwick "$@"
fi
source scripts/games-server.sh
start_games_server ./build/release/server/tarnwick-server --port 0
export TARNWICK_GAMES_SERVER=$games_server_url
run_beside_games_server ./build/release/tarnwick "$@"

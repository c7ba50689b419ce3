#!/usr/bin/env bash
# The first minute: the median time to the first crash of a player's very first run, over
# SEEDS seeds (each a fresh store), for the new-player model and for the expert bot.
#   bench/first_minute.sh [BUILD_DIR] [SEEDS]     (default: build/release, 100)
# Prints "new player: median first crash S s" and "expert bot: ..."; a run with no crash in
# MAX_FRAMES frames (default 30000, five minutes of game time) counts as that long.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seeds=${2:-100}
max_frames=${MAX_FRAMES:-30000}

median_first_crash() {  # PLAYER
  for seed in $(seq 1 "$seeds"); do
    "$build/tarnwick" autoplay --player "$1" --runs 1 --seed "$seed" --max-frames "$max_frames" \
      2>/dev/null | sed -n 's/^summary: .*median first crash \([0-9.]*\) s$/\1/p'
  done | sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f\n", m }'
}

echo "new player: median first crash $(median_first_crash new) s over $seeds seeds"
echo "expert bot: median first crash $(median_first_crash expert) s over $seeds seeds"

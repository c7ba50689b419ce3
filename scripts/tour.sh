#!/usr/bin/env bash
# The screenshot tour: plays scripts/tour.tw in the game's window and writes a PNG of every
# screen into a folder, for anyone who reviews a change to the game's looks.
#   scripts/tour.sh [--size WIDTHxHEIGHT] [OUT_DIR [TARNWICK_BINARY]]
#   (defaults: 540x960, tour/ and build/release/tarnwick; --size 390x844 shows a tall phone's
#   layout, where the groups of widgets keep to the screen's edges)
# Without a display it starts a virtual one (scripts/with-xvfb.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
size=()
if [ "${1:-}" = --size ]; then
  [ $# -ge 2 ] || { echo "tour.sh: --size needs WIDTHxHEIGHT" >&2; exit 2; }
  size=(--window-size "$2")
  shift 2
fi
out=${1:-tour}
binary=${2:-$here/../build/release/tarnwick}
if [ ! -x "$binary" ]; then
  echo "tour.sh: no game at $binary (build it first: cmake --build --preset release)" >&2
  exit 2
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-tour.XXXXXX")
trap 'rm -rf "$work"' EXIT
sed "s|@OUT@|$out|g" "$here/tour.tw" >"$work/tour.tw"
run=("$binary" script "$work/tour.tw" --window "${size[@]}" --seed 3 --data-dir "$work/data")
if [ -z "${DISPLAY:-}" ]; then run=("$here/with-xvfb.sh" "${run[@]}"); fi
if ! SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "${run[@]}" >"$work/output.txt" 2>&1; then
  cat "$work/output.txt" >&2
  echo "tour.sh: the tour's script failed" >&2
  exit 1
fi
echo "tour.sh: $(ls "$out"/*.png | wc -l) screens in $out"

#!/usr/bin/env bash
# Builds the benchmarks when needed, runs them all and prints one table:
#   bench/run_all.sh [BUILD_DIR]      (default: build/release, configured with the release preset)
# Each program's full output is kept in BUILD_DIR/bench/results/ for a closer look.
# The windowed frame runs on a virtual display (scripts/with-xvfb.sh); the two soaks are an hour
# of game time each and take most of the time (the whole table takes about two and a half
# minutes, and the games server two more).
# When Debian's godot3-server is installed (bench/install-godot.sh installs it) the table also
# has the same road run headless in Godot 3 (bench/godot/) and how many times faster our frame is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/release}

if [ ! -f "$build/CMakeCache.txt" ]; then
  if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
  else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
fi
programs=(bot_frame_bench game_frame_bench floor_bench physics_step_bench scene_load_bench store_flush_bench
          soak_bench bot_soak_bench)
window=window_frame_bench
if grep -q "^TW_BUILD_WINDOW:BOOL=ON" "$build/CMakeCache.txt"; then programs+=("$window"); fi
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}" games_server_load >/dev/null

results="$build/bench/results"
mkdir -p "$results"
rows=()
row() { rows+=("$(printf '%-34s %12s %12s %-5s %s' "$@")"); }

# Google Benchmark's CSV: prints the named columns of the row whose name ends in SUFFIX
# (the median of the repetitions), one value per line; "-" where a column is empty.
columns() {
  local file=$1 suffix=$2
  shift 2
  awk -F, -v suffix="$suffix" -v want="$*" '
    /^name,/ { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
    { name = $1; gsub(/"/, "", name) }
    name ~ suffix "$" {
      n = split(want, w, " ")
      for (k = 1; k <= n; k++) { v = (w[k] in col) ? $(col[w[k]]) : ""; print (v == "" ? "-" : v) }
      exit
    }' "$file"
}
fmt() { [ "$1" = - ] && echo - || printf '%.1f' "$1"; }

run_benchmark() {  # NAME [ARGS...]: runs one program, CSV into results/NAME.csv
  local name=$1
  shift
  echo "running $name ..." >&2
  "$@" --benchmark_format=csv >"$results/$name.csv" 2>"$results/$name.log"
}

run_benchmark bot_frame_bench "$build/bench/bot_frame_bench"
mapfile -t v < <(columns "$results/bot_frame_bench.csv" _median median_us p99_us bot_median_us bot_p99_us)
row "Game frame, headless, bot playing" "$(fmt "${v[0]}")" "$(fmt "${v[1]}")" us "<= 1000 median, <= 2000 p99"
row "  the bot's decision per frame" "$(fmt "${v[2]}")" "$(fmt "${v[3]}")" us "<= 10 (not part of the game)"

# The three roads take turns, repetition by repetition, so that their ratios hold on a machine
# whose speed drifts.
run_benchmark game_frame_bench "$build/bench/game_frame_bench" \
  --benchmark_enable_random_interleaving=true
mapfile -t v < <(columns "$results/game_frame_bench.csv" "road:0.*_median" median_us p99_us \
  mean_us allocs_per_frame no_alloc_pct tile_frame_median_us p99_without_tile_frames_us \
  commit_frame_median_us)
row "Game frame, headless, ball weaving" "$(fmt "${v[0]}")" "$(fmt "${v[1]}")" us "<= 8 median, <= 25 p99"
row "  mean (SQLite store on disk)" "$(fmt "${v[2]}")" - us "<= 10"
row "  heap allocations per frame" "$(fmt "${v[3]}")" - "" "0 in >= 95 % of frames"
row "  frames without an allocation" "$(fmt "${v[4]}")" - % ">= 95"
row "  a frame laying a tile" "$(fmt "${v[5]}")" - us "(about 1.5 % of frames)"
row "  a frame committing to the store" "$(fmt "${v[7]}")" - us "(about 10 % of frames)"
row "  the frames laying no tile" - "$(fmt "${v[6]}")" us "(the p99 were tiles free)"
our_mean=${v[2]}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
# The roads are compared by processor time a frame, which a busy machine taking the processor
# away for a while does not add to (the wall-clock means above do count it).
mapfile -t plain < <(columns "$results/game_frame_bench.csv" "road:0.*_median" cpu_time)
mapfile -t magnet < <(columns "$results/game_frame_bench.csv" "road:1.*_median" cpu_time)
mapfile -t diamonds < <(columns "$results/game_frame_bench.csv" "road:2.*_median" cpu_time)
row "  processor time a frame" "$(fmt "${plain[0]}")" - us ""
row "  the magnet on: processor time" "$(fmt "${magnet[0]}")" - us "(the magnet's volume on)"
row "    over the plain road" "$(ratio "${magnet[0]}" "${plain[0]}")" - x "<= 1.2"
row "  twice the diamonds: processor" "$(fmt "${diamonds[0]}")" - us "(a second diamond by each)"
row "    over the plain road" "$(ratio "${diamonds[0]}" "${plain[0]}")" - x "<= 1.15"

run_benchmark floor_bench "$build/bench/floor_bench"
mapfile -t v < <(columns "$results/floor_bench.csv" _median game_mean_us floor_us bullet_us \
  empty_frame_us commit_us game_over_floor)
row "Floor under the game frame" "$(fmt "${v[1]}")" - us "Bullet alone + empty frame + commits"
row "  Bullet alone on the same path" "$(fmt "${v[2]}")" - us ""
row "  an empty engine frame" "$(fmt "${v[3]}")" - us ""
row "  one-key commits, game's rate" "$(fmt "${v[4]}")" - us ""
row "  game frame beside it: mean" "$(fmt "${v[0]}")" - us ""
row "  game frame over the floor" "$(awk -v r="${v[5]}" 'BEGIN { printf "%.2f", r }')" - x "<= 1.15"

if command -v godot3-server >/dev/null; then
  echo "running the Godot 3 road ..." >&2
  godot3-server --path bench/godot --fixed-fps 100 -- 20000 >"$results/godot.txt" 2>&1 || true
  godot_mean=$(sed -n 's/^godot mean frame: \([0-9.]*\) us.*/\1/p' "$results/godot.txt")
  row "Godot 3 road, headless: mean" "${godot_mean:--}" - us "(bench/godot, the same road)"
  if [ -n "$godot_mean" ] && [ "$our_mean" != - ]; then
    row "  Godot's mean over our mean" \
      "$(awk -v g="$godot_mean" -v o="$our_mean" 'BEGIN { printf "%.1f", g / o }')" - x ">= 6"
  fi
else
  godot_skipped="Godot 3 comparison skipped: godot3-server is not installed (bench/install-godot.sh)"
fi

echo "running autoplay ..." >&2
"$build/tarnwick" autoplay --runs 5 --seed 7 >"$results/autoplay.txt" 2>/dev/null
fps=$(sed -n 's/^simulation: .* \([0-9]*\) frames\/s$/\1/p' "$results/autoplay.txt")
row "Autoplay, headless, bot playing" "${fps:--}" - "fr/s" ">= 25000"

echo "running the first minute (100 first runs of each player) ..." >&2
bench/first_minute.sh "$build" 100 >"$results/first_minute.txt"
new_first=$(sed -n 's/^new player: median first crash \([0-9.]*\) s.*/\1/p' "$results/first_minute.txt")
expert_first=$(sed -n 's/^expert bot: median first crash \([0-9.]*\) s.*/\1/p' "$results/first_minute.txt")
row "First run, new player: first crash" "${new_first:--}" - s ">= 45 (autoplay --player new)"
row "First run, expert bot: first crash" "${expert_first:--}" - s "(capped at 300)"

run_benchmark physics_step_bench "$build/bench/physics_step_bench"
mapfile -t v < <(columns "$results/physics_step_bench.csv" "BM_PhysicsStep.*_median" real_time)
row "Physics step, 200 boxes" "$(fmt "${v[0]}")" - us "<= 50"

run_benchmark scene_load_bench "$build/bench/scene_load_bench"
mapfile -t v < <(columns "$results/scene_load_bench.csv" "BM_LoadGameScene/.*_median" median_ms p99_ms)
row "Load of the Game scene" "$(fmt "${v[0]}")" "$(fmt "${v[1]}")" ms "<= 50"
mapfile -t v < <(columns "$results/scene_load_bench.csv" "FirstFrame.*_median" median_ms p99_ms)
row "  with its first frame" "$(fmt "${v[0]}")" "$(fmt "${v[1]}")" ms "<= 100"

run_benchmark store_flush_bench "$build/bench/store_flush_bench"
mapfile -t v < <(columns "$results/store_flush_bench.csv" _median real_time)
row "Store flush, one frame's keys" "$(awk -v ns="${v[0]}" 'BEGIN { printf "%.1f", ns / 1000 }')" - \
  us "<= 1000 (a tenth of a frame)"

# The games server on loopback, on each store: 1,000 players reporting at 10,000 a second in
# all, then as fast as answered, 5 s each; the rank query on 1,000,000 players. The processor
# time a report is the figure a busy machine does not change much; the load average is beside
# each line of the full output.
echo "running games_server_load (about two minutes) ..." >&2
"$build/bench/games_server_load" --seconds 5 >"$results/games_server_load.txt" \
  2>"$results/games_server_load.log" || true
server_line() {  # STORE WHAT: "per-second p50 p99 server-cpu-us" of that line, or dashes
  awk -v store="$1" -v what="$2" '
    $1 == store && index($0, what) {
      split(substr($0, index($0, what) + length(what)), f, " ")
      cpu = "-"
      if (match($0, /server [0-9]+ us/)) cpu = substr($0, RSTART + 7, RLENGTH - 10)
      print f[1], f[2], f[3], cpu; found = 1; exit
    }
    END { if (!found) print "- - - -" }' "$results/games_server_load.txt"
}
for store in redis sqlite; do
  label=$([ $store = redis ] && echo Redis || echo SQLite)
  read -r rate p50 p99 cpu < <(server_line $store "10000/s offered")
  aim=$([ $store = redis ] && echo "p99 <= 20 at >= 10000/s" || echo "")
  row "Games server, $label: a report" "$p50" "$p99" ms "$aim"
  row "  reports a second (10000 offered)" "$rate" - "/s" ""
  row "  server processor time a report" "$cpu" - us ""
  read -r rate p50 p99 cpu < <(server_line $store "at most")
  row "  reports a second, as answered" "$rate" - "/s" ""
  read -r rate p50 p99 cpu < <(server_line $store "rank query (around, span 0)")
  aim=$([ $store = redis ] && echo "<= 2 p99" || echo "")
  row "  rank query, 1,000,000 players" "$p50" "$p99" ms "$aim"
done

if [[ " ${programs[*]} " == *" $window "* ]]; then
  echo "running $window under Xvfb ..." >&2
  # One benchmark a run: Google Benchmark's CSV wants the same counters in every row.
  window_run() {  # FILTER NAME
    SDL_AUDIODRIVER=dummy scripts/with-xvfb.sh "$build/bench/$window" --benchmark_filter="$1" \
      --benchmark_format=csv >"$results/$2.csv" 2>>"$results/$window.log"
  }
  : >"$results/$window.log"
  if window_run BM_DrawFrame window_draw && window_run BM_GameSceneFrame window_game &&
      window_run BM_ClearAndOneQuad window_floor && window_run BM_StartToFirstFrame window_start; then
    mapfile -t v < <(columns "$results/window_draw.csv" "BM_DrawFrame.*_median" real_time)
    row "Windowed frame, 540x960 (llvmpipe)" "$(fmt "${v[0]}")" - ms "<= 4 (100 frames/s)"
    mapfile -t v < <(columns "$results/window_game.csv" "BM_GameSceneFrame.*_median" median_ms \
      p99_ms)
    row "  the Game scene's frame" "$(fmt "${v[0]}")" "$(fmt "${v[1]}")" ms "<= 4 median, <= 8 p99"
    game_frame_ms=${v[0]}
    mapfile -t v < <(columns "$results/window_floor.csv" "BM_ClearAndOneQuad.*_median" real_time)
    row "  floor: a clear and one quad" "$(fmt "${v[0]}")" - ms "(the same window, nothing else)"
    row "  the Game scene's frame over it" "$(ratio "$game_frame_ms" "${v[0]}")" - x "<= 1.5"
    mapfile -t v < <(columns "$results/window_start.csv" "BM_StartToFirstFrame.*_median" real_time)
    row "  window open to first frame" "$(fmt "${v[0]}")" - ms "<= 1000"
    # Cold: a new process for each start, the median of five.
    for i in 1 2 3 4 5; do
      SDL_AUDIODRIVER=dummy scripts/with-xvfb.sh "$build/bench/$window" \
        --benchmark_filter=FirstFrameOfAProcess --benchmark_format=csv 2>/dev/null |
        awk -F, '/FirstFrameOfAProcess/ { print $3 }'
    done | sort -n >"$results/first_frame_cold.txt"
    cold=$(sed -n 3p "$results/first_frame_cold.txt")
    row "  program start to first frame, cold" "$(fmt "${cold:--}")" - ms "<= 200"
  else
    row "Windowed frame" failed - - "see $results/$window.log"
  fi
fi

# The soaks print text: their frame times, the memory growth and PASS or FAIL.
soak() {  # NAME LABEL GROWTH_PATTERN
  local name=$1 label=$2 pattern=$3 verdict
  echo "running $name (an hour of game time) ..." >&2
  "$build/bench/$name" >"$results/$name.txt" 2>&1 || true
  verdict=$(tail -n 1 "$results/$name.txt")
  read -r median p99 < <(sed -n 's/^frames: [0-9]*, median \([0-9.]*\) us, p99 \([0-9.]*\) us.*/\1 \2/p' \
    "$results/$name.txt") || true
  row "$label: frame" "${median:--}" "${p99:--}" us "$verdict"
  # A soak that prints no p99.9 leaves read at the end of its input: that is no failure.
  local p999="" slowest=""
  read -r p999 slowest < <(sed -n 's/^frames: .* p99\.9 \([0-9.]*\) us, slowest \([0-9.]*\) us.*/\1 \2/p' \
    "$results/$name.txt") || true
  if [ -n "$p999" ]; then
    row "  p99.9 and the slowest frame" "$p999" "$slowest" us "slowest <= 2000"
  fi
  local log
  log=$(sed -n 's/^store: .* largest log \([0-9]*\) KiB.*/\1/p' "$results/$name.txt")
  [ -z "$log" ] || row "  the store's log at its largest" "$log" - KiB "< 1024"
  local growth
  growth=$(sed -n "s/^$pattern: \\(-\\?[0-9]*\\) KiB.*/\\1/p" "$results/$name.txt")
  row "  resident growth over the hour" "${growth:--}" - KiB "<= $4"
  local tiles
  tiles=$(sed -n 's/^frames with a wrong pool size: //p' "$results/$name.txt")
  row "  frames with a wrong pool size" "${tiles:--}" - "" "0"
}
soak soak_bench "Soak, ball a trigger, SQLite" "resident growth from minute 1 to minute 60" 1024
soak bot_soak_bench "Soak, bot playing" "resident at minute 60 over the first run's peak" 2048

echo
printf '%-34s %12s %12s %-5s %s\n' benchmark median p99 unit aim
printf '%-34s %12s %12s %-5s %s\n' ---------------------------------- ------------ ------------ ----- ----
printf '%s\n' "${rows[@]}"
[ -z "${godot_skipped:-}" ] || echo "$godot_skipped"
echo
echo "per-minute figures of the soaks: $results/soak_bench.txt, $results/bot_soak_bench.txt"

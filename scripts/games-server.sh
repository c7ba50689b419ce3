# shellcheck shell=bash
# Sourced by play.sh and web.sh: a tarnwick-server on loopback with the embedded store (SQLite
# in the player's data folder) beside one program, the game or the site's server.
#   start_games_server BINARY [OPTIONS...]   starts it (options: --site DIR, --port N) and sets
#                                            games_server_url
#   run_beside_games_server COMMAND...       runs COMMAND and exits with its status
# When the program ends, or the calling script is stopped (Ctrl-C, TERM, a closed terminal), the
# program and the server are stopped and the server's temporary folder is removed.
# TARNWICK_SERVER_START_SECONDS: how long to wait for the server to listen (default 10).

games_server_pid=''
games_server_run=''
games_program_pid=''

# Stops a process of ours and waits until it is gone: TERM first (the game saves and quits on
# it), KILL after five seconds.
stop_process() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

stop_games_server() {
  [ -z "$games_program_pid" ] || stop_process "$games_program_pid"
  [ -z "$games_server_pid" ] || stop_process "$games_server_pid"
  [ -z "$games_server_run" ] || rm -rf "$games_server_run"
  games_program_pid='' games_server_pid='' games_server_run=''
}

start_games_server() {
  local binary=$1
  shift
  local data=${XDG_DATA_HOME:-$HOME/.local/share}/tarnwick-server
  local seconds=${TARNWICK_SERVER_START_SECONDS:-10}
  # A stopped script runs its EXIT trap only when a trap of the signal makes it exit.
  trap stop_games_server EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  games_server_run=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-server.XXXXXX")
  mkdir -p "$data"
  "$binary" --host 127.0.0.1 --port-file "$games_server_run/port" --data "$data" "$@" \
    2>>"$data/server.log" &
  games_server_pid=$!
  local port_file=$games_server_run/port
  for _ in $(seq $((seconds * 20))); do
    [ -s "$port_file" ] && break
    if ! kill -0 "$games_server_pid" 2>/dev/null; then
      echo "the games server stopped as it started; see $data/server.log" >&2
      exit 1
    fi
    sleep 0.05
  done
  if [ ! -s "$port_file" ]; then
    echo "the games server wrote no port to $port_file within $seconds s; see $data/server.log" >&2
    exit 1
  fi
  games_server_url="http://127.0.0.1:$(cat "$port_file")"
  echo "games server at $games_server_url (leaderboard in $data)"
}

run_beside_games_server() {
  # In the background, so that a signal to this script is acted on at once rather than when the
  # program ends; its standard input stays this script's.
  "$@" <&0 &
  games_program_pid=$!
  local status=0
  wait "$games_program_pid" || status=$?
  games_program_pid=''
  exit "$status"
}

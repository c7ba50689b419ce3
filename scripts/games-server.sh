# Sourced by play.sh and web.sh: starts tarnwick-server on loopback with the embedded store
# (SQLite in the player's data folder), stops it when the calling script exits, and sets
# games_server_url. Arguments: the server binary, then options for it (--site DIR, --port N).
start_games_server() {
  local binary=$1
  shift
  local data=${XDG_DATA_HOME:-$HOME/.local/share}/tarnwick-server
  # Not local: the trap that removes it runs when the calling script exits.
  games_server_run=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-server.XXXXXX")
  mkdir -p "$data"
  "$binary" --host 127.0.0.1 --port-file "$games_server_run/port" --data "$data" "$@" 2>>"$data/server.log" &
  games_server_pid=$!
  trap 'kill "$games_server_pid" 2>/dev/null; wait "$games_server_pid" 2>/dev/null; rm -rf "$games_server_run"' EXIT
  for _ in $(seq 100); do
    [ -s "$games_server_run/port" ] && break
    kill -0 "$games_server_pid" 2>/dev/null || { echo "the games server did not start; see $data/server.log" >&2; exit 1; }
    sleep 0.05
  done
  games_server_url="http://127.0.0.1:$(cat "$games_server_run/port")"
  echo "games server at $games_server_url (leaderboard in $data)"
}

#!/usr/bin/env bash
# The launcher of play.sh and web.sh (scripts/games-server.sh): whichever way the script ends
# (its program ends, it is sent HUP, INT or TERM, the server never starts listening) the program
# and the server are gone and the server's temporary folder is removed.
#   launch_script_test.sh SERVER_BINARY
set -uo pipefail
server=${1:?the tarnwick-server binary}
launcher=$(cd "$(dirname "$0")/../../scripts" && pwd)/games-server.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-launch-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the launcher in the background: start_games_server SERVER, then PROGRAM... beside it.
launch() {
  local server_binary=$1
  shift
  mkdir -p "$work/tmp" "$work/data"
  # With job control the script is started as from a terminal: a background job of a script
  # would start with Ctrl-C ignored, and a shell cannot trap a signal ignored at its start.
  set -m
  TMPDIR=$work/tmp XDG_DATA_HOME=$work/data TARNWICK_SERVER_START_SECONDS=1 \
    bash -c 'set -euo pipefail; source "$0"; start_games_server "$1" --port 0; shift 2
             run_beside_games_server "$@"' "$launcher" "$server_binary" -- "$@" \
    >"$work/out" 2>"$work/err" &
  launched=$!
  set +m
}

wait_for() {  # SECONDS CONDITION...: true once CONDITION holds, false when the time is up
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
running() { kill -0 "$1" 2>/dev/null; }
gone() { ! running "$1"; }
# The address is printed just before the program starts.
started() {
  grep -q "games server at http://127.0.0.1:" "$work/out" &&
    [ "$(ps -o pid= --ppid "$launched" | wc -l)" -eq 2 ]
}

# Waits for the launcher to end; checks its status and that PIDS and the temporary folder are
# gone.
expect_ended() {  # CASE STATUS PIDS...
  local name=$1 want=$2
  shift 2
  wait_for 10 gone "$launched" || { fail "$name: the script is still running"; kill -KILL "$launched"; }
  local status=0
  wait "$launched" || status=$?
  [ "$status" -eq "$want" ] || fail "$name: exit status $status, expected $want ($(cat "$work/err"))"
  for pid in "$@"; do
    if running "$pid"; then
      fail "$name: process $pid ($(ps -o args= -p "$pid")) was left running"
      kill -KILL "$pid"
    fi
  done
  local left
  left=$(ls "$work/tmp")
  [ -z "$left" ] || fail "$name: the temporary folder $left was left behind"
  rm -rf "$work/tmp"
}

# Stopped from outside, each signal with its own status.
for case in HUP:129 INT:130 TERM:143; do
  signal=${case%:*}
  launch "$server" sleep 60
  if ! wait_for 10 started; then
    fail "$signal: the server and the program did not start ($(cat "$work/err"))"
    kill -KILL "$launched"
    continue
  fi
  children=$(ps -o pid= --ppid "$launched")
  kill -"$signal" "$launched"
  # shellcheck disable=SC2086
  expect_ended "$signal" "${case#*:}" $children
done

# The program ends by itself: its status is the script's. It notes the server's process first.
launch "$server" sh -c 'ps -o pid= --ppid "$PPID" >"$0"; exit 3' "$work/children"
wait_for 10 gone "$launched"
# shellcheck disable=SC2046
expect_ended "program ends" 3 $(cat "$work/children" 2>/dev/null)

# A server that never listens: a clear error within the wait, and nothing left.
cat >"$work/silent-server" <<EOF
#!/bin/sh
echo \$\$ >"$work/silent.pid"
exec sleep 60
EOF
chmod +x "$work/silent-server"
launch "$work/silent-server" sleep 60
wait_for 10 gone "$launched"
expect_ended "no port" 1 "$(cat "$work/silent.pid" 2>/dev/null)"
grep -q "wrote no port to .* within 1 s" "$work/err" || fail "no port: the error was: $(cat "$work/err")"

# A server that stops as it starts (a taken port, a spoiled store).
launch false sleep 60
expect_ended "server stops" 1
grep -q "stopped as it started" "$work/err" || fail "server stops: the error was: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "all launcher cases passed"
exit $((failures > 0))

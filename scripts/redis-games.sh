#!/usr/bin/env bash
# A Redis for the games server, with its files in one folder:
#   scripts/redis-games.sh start DIR [PORT]   starts it (a unix socket DIR/redis.sock; with PORT
#                                            also 127.0.0.1:PORT) and waits until it answers
#   scripts/redis-games.sh stop DIR           stops it and waits until it is gone
# It keeps an append-only file synced at every write, so a score the server acknowledged is on
# disk even when Redis and the server are killed.
set -euo pipefail
command=${1:?start or stop}
dir=${2:?the folder of its files}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
pidfile=$dir/redis.pid
socket=$dir/redis.sock

case $command in
  start)
    port=${3:-0}
    redis-server --daemonize yes --dir "$dir" --pidfile "$pidfile" --logfile "$dir/redis.log" \
      --unixsocket "$socket" --unixsocketperm 700 --bind 127.0.0.1 --port "$port" \
      --appendonly yes --appendfsync always --save "" --protected-mode yes
    for _ in $(seq 100); do
      redis-cli -s "$socket" ping >/dev/null 2>&1 && exit 0
      sleep 0.05
    done
    echo "redis-games.sh: Redis did not start; see $dir/redis.log" >&2
    exit 1
    ;;
  stop)
    [ -f "$pidfile" ] || exit 0
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || { rm -f "$pidfile"; exit 0; }
      sleep 0.05
    done
    echo "redis-games.sh: Redis $pid did not stop" >&2
    exit 1
    ;;
  *)
    echo "redis-games.sh: start or stop, not $command" >&2
    exit 2
    ;;
esac

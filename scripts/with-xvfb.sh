#!/usr/bin/env bash
# Runs a command on a virtual X display of its own and returns the command's status:
#   scripts/with-xvfb.sh COMMAND [ARGS...]
# Xvfb picks a free display number itself (-displayfd), so several runs can go side by side.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb.sh: Xvfb is not installed (Debian package xvfb)" >&2
  exit 2
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes its display number to this file once it accepts connections.
exec {display_fd}>"$workdir/display"
# -noreset: without it the server resets each time its last client leaves, and a window opened
# during that reset finds no display.
Xvfb -displayfd "$display_fd" -screen 0 1080x1920x24 -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-

for _ in $(seq 1 200); do  # up to 10 seconds
  [ -s "$workdir/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb.sh: Xvfb stopped before it was ready:" >&2
    cat "$workdir/xvfb.log" >&2
    xvfb_pid=""
    exit 2
  fi
  sleep 0.05
done
display=$(head -n 1 "$workdir/display" | tr -dc '0-9')
if [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not report a display within 10 seconds:" >&2
  cat "$workdir/xvfb.log" >&2
  exit 2
fi

unset WAYLAND_DISPLAY
DISPLAY=":$display" "$@"
exit $?

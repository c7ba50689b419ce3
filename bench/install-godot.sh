#!/usr/bin/env bash
# Installs the headless Godot 3 that bench/run_all.sh compares our Game frame against
# (Debian's godot3-server). Needs root: run it as root or through sudo.
set -euo pipefail
if command -v godot3-server >/dev/null; then
  echo "godot3-server is already installed: $(godot3-server --version 2>/dev/null | tail -n 1)"
  exit 0
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y godot3-server

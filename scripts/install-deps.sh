#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only when some are missing:
#   scripts/install-deps.sh [PACKAGE...]    (the packages named instead of the game's own)
set -euo pipefail
packages=("$@")
[ $# -gt 0 ] || packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-14-dev
  libsdl2-dev libgl-dev libimgui-dev libbullet-dev libsqlite3-dev
  nlohmann-json3-dev libstb-dev libcli11-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool xauth
  libcpp-httplib-dev libssl-dev libhiredis-dev redis-server libcurl4-openssl-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"

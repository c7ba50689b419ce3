#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite through CTest.
# The window tests start their own Xvfb (scripts/with-xvfb.sh); nothing else needs to run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
ctest --preset release "$@"

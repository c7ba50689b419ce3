#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite through CTest.
# The window tests start their own Xvfb (scripts/with-xvfb.sh); nothing else needs to run.
# Then the unit suites again under AddressSanitizer and UndefinedBehaviorSanitizer, and a minute
# of fuzzing for each parser of outside input (builds of their own in build/sanitize and, with
# clang, build/fuzz). Last, the browser build in headless Chromium (scripts/web-test.sh).
# Arguments go to the first, full ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
ctest --preset release "$@"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
ctest --preset fuzz
./scripts/web-test.sh

#!/usr/bin/env bash
# Sets up, builds a test build with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every
# test. Tests labelled x11 run under a private Xvfb with openbox that this script starts and stops.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/bootstrap
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON >/dev/null
cmake --build build/test

display_pid=""
wm_pid=""
stop_display() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null || true
  [ -n "$display_pid" ] && wait "$display_pid" 2>/dev/null || true
}
trap stop_display EXIT

# A free display number: the first without a lock file.
number=90
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do number=$((number + 1)); done
Xvfb ":${number}" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
display_pid=$!
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X${number}" ] && break
  sleep 0.05
done
export DISPLAY=":${number}"
openbox >/dev/null 2>&1 &
wm_pid=$!

cd build/test
ctest --output-on-failure -j"$(nproc)" "$@"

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

# Xvfb picks a free display number itself and writes it once it accepts connections: a number
# chosen here could be taken by a second run starting at the same moment, and both would share it.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
display_pid=$!
for _ in $(seq 1 200); do
  [ -s "$number_file" ] && break
  sleep 0.05
done
number=$(tr -d '[:space:]' <"$number_file")
rm -f "$number_file"
if [ -z "$number" ]; then
  echo "test.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":${number}"
openbox >/dev/null 2>&1 &
wm_pid=$!

cd build/test
ctest --output-on-failure -j"$(nproc)" "$@"

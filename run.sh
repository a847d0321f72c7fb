#!/usr/bin/env bash
# Sets up, builds (Release) and starts Quillory. A configured build folder is left to the build
# tool, which configures again by itself when a CMake file changed; the packages are checked again
# only when their list changed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
build=build/release
checked="$build/.packages-checked"
if [ ! -f "$build/build.ninja" ] || [ ! -f "$checked" ] || [ scripts/packages.txt -nt "$checked" ]; then
  scripts/bootstrap
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORY_BUILD_TESTS=OFF >/dev/null
  touch "$checked"
fi
cmake --build "$build" --target quillory
exec "$build/quillory" "$@"

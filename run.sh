#!/usr/bin/env bash
# Sets up, builds (Release) and starts Quillory.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/bootstrap
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORY_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target quillory
exec build/release/quillory "$@"

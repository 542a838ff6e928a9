#!/usr/bin/env bash
# Builds trelvy into build/ (or the folder named by BUILD_DIR) with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DTRELVY_WERROR=ON "$@" >/dev/null
cmake --build "$dir"

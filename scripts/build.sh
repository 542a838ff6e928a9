#!/usr/bin/env bash
# Builds trelvy with one of the presets of CMakePresets.json (default: build/, warnings as
# errors; asan: build-asan/, sanitizers). Further arguments go to the configure step.
# Usage: scripts/build.sh [preset] [cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset"

#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=build bash scripts/build.sh
exec ./build/trelvy "$@"

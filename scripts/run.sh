#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh default
exec ./build/trelvy "$@"

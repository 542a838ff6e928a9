#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the INI fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

BUILD_DIR=build bash scripts/build.sh
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build --output-on-failure -j2

BUILD_DIR=build-asan BUILD_TYPE=Debug bash scripts/build.sh -DTRELVY_SANITIZE=ON -DTRELVY_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build-asan --output-on-failure -j2

if [ -x scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
fi

# The Debian package: build, validate, install, switch once as a new user, remove.
bash scripts/package-test.sh

#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, the INI fuzzer for a bounded time, and the
# Debian package's install check (the CTest label package), and the Windows build's tests under
# Wine, the Windows installer's and zip's check among them. Ends with one line counting the
# tests of every run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_ctest() { # build-dir log-name [env...]
  local dir=$1 log=$2
  shift 2
  env "$@" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$dir" --output-on-failure -j2 -LE package | tee "$logs/$log"
}

bash scripts/build.sh default
run_ctest build normal.log

bash scripts/build.sh asan
run_ctest build-asan asan.log ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/sanitizers/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

bash scripts/fuzz.sh
# trelvy.exe and its tests cross-built with MinGW-w64 and run under Wine, its packages too.
bash scripts/windows-test.sh | tee "$logs/windows.log"
ctest --test-dir build -L package --output-on-failure | tee "$logs/package.log"

total=0
failed=0
for log in "$logs"/*.log; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  failed=$((failed + $(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")))
  total=$((total + $(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")))
done
echo
echo "tests: $((total - failed)) passed, $failed failed"

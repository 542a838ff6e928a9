#!/usr/bin/env bash
# Builds the INI fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs it for FUZZ_SECONDS (60 by default) from a small seed corpus.
# Exits non-zero when the fuzzer finds a crash, a hang or a broken invariant.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

cmake --preset fuzz -B "$dir" >/dev/null
cmake --build "$dir" --target fuzz_ini -- -j2

# The fuzzer adds what it finds to a working copy, never to the seeds in the tree.
corpus="$dir/fuzz-corpus"
mkdir -p "$corpus"
cp tests/fuzz/corpus/* tests/fixtures/*.ini "$corpus"/
"$dir/tests/fuzz/fuzz_ini" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -artifact_prefix="$dir/" -print_final_stats=1 "$corpus"

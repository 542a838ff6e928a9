#!/usr/bin/env bash
# Builds the INI benchmarks in Release and prints their figures: Google Benchmark's table
# (with the fitted growth of the N-profile cases), then the peak resident memory of saving
# N profiles into a fresh file, each N in a process of its own.
# Usage: bench/run.sh [build-dir] [extra Google Benchmark flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
shift || true
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target bench_ini -- -j2
"$build/bench/bench_ini" --benchmark_counters_tabular=true "$@"
echo
for n in 10 1000 32768; do
  "$build/bench/bench_ini" --peak-rss=$n
done

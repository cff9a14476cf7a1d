#!/usr/bin/env bash
# Throughput of the build runner with no window and standard output to /dev/null, against cat of the same bytes.
# Usage: bench/runner.sh [BUILD_DIR]   (default: build-bench next to this script's folder)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build-bench}
runs=3

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target runner_bench bench_linegen -j8 >/dev/null
gen=$build/bench/bench_linegen
runner=$build/bench/runner_bench

now() { date +%s.%N; }

# Best wall time of $runs runs of the given shell text.
best_seconds() {
  local best="" start end took
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    bash -c "$1"
    end=$(now)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    if [[ -z $best ]] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
  done
  echo "$best"
}

printf '%-10s %-8s %10s %14s\n' lines what seconds lines/s
for lines in 100000 1000000; do
  cat_s=$(best_seconds "'$gen' $lines | cat > /dev/null")
  runner_s=$(best_seconds "'$runner' \"'$gen' $lines\" > /dev/null 2>/dev/null")
  awk -v n="$lines" -v c="$cat_s" -v r="$runner_s" 'BEGIN {
    printf "%-10s %-8s %10.3f %14.0f\n", n, "cat", c, n / c
    printf "%-10s %-8s %10.3f %14.0f\n", n, "runner", r, n / r
    printf "%-10s ratio runner/cat: %.2f\n", n, r / c
  }'
done

#!/usr/bin/env bash
# Lines per second from build start until the last line is shown in the main window's output pane, and the
# event loop's longest stall meanwhile, for a child printing 100,000 and 1,000,000 lines as fast as it can.
# Usage: bench/streaming.sh PATH-TO-VESMORA [RUNS]   (needs DISPLAY; RUNS of each size, default 3)
# The bench links the same libraries as PATH-TO-VESMORA and is built in its CMake build tree (or in $BENCH_BUILD).
set -euo pipefail

vesmora=$(realpath "${1:?usage: $0 PATH-TO-VESMORA [RUNS]}")
runs=${2:-3}
source "$(dirname "$0")/window_bench_lib.sh"
build_bench_targets "$vesmora" streaming_bench bench_linegen
bench=$build/bench/streaming_bench
gen=$build/bench/bench_linegen
line_bytes=$("$gen" 1 | wc -c)

machine_conditions
echo "lines of $line_bytes bytes from $gen"
printf '%9s %9s %11s %10s %10s %10s %9s %6s  %s\n' lines shown-s lines/s runner-s first-s max-stall '>50ms' reads pane
status=0
for lines in 100000 1000000; do
  records=()
  for ((i = 0; i < runs; i++)); do
    record=$("$bench" "$lines" "'$gen' $lines") || status=1
    records+=("$record")
    read -r n shown rate runner first stall over reads pane <<<"$record"
    printf '%9s %9s %11s %10s %10s %8s ms %9s %6s  %s\n' "$n" "$shown" "$rate" "$runner" "$first" "$stall" "$over" "$reads" "$pane"
  done
  median=$(printf '%s\n' "${records[@]}" | awk '{ print $3 }' | median)
  stall=$(printf '%s\n' "${records[@]}" | awk '$6 > m { m = $6 } END { print m + 0 }')
  awk -v n="$lines" -v median="$median" -v stall="$stall" 'BEGIN {
    printf "%9s median %.0f lines/s (goal 300000: %s), longest stall %.1f ms (goal 50: %s)\n", n, median,
           (median >= 300000 ? "met" : "MISSED"), stall, (stall <= 50 ? "met" : "MISSED")
  }'
done
exit "$status"

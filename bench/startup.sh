#!/usr/bin/env bash
# Start-up time, idle CPU and resident memory of vesmora beside a bare Tk window, on this machine's X display.
# Usage: bench/startup.sh PATH-TO-VESMORA [RUNS]   (needs DISPLAY; RUNS start-ups of each, default 10)
# The helpers are built in the CMake build tree that holds PATH-TO-VESMORA (or in $BENCH_BUILD).
set -euo pipefail

vesmora=$(realpath "${1:?usage: $0 PATH-TO-VESMORA [RUNS]}")
runs=${2:-10}
idle_seconds=10
source "$(dirname "$0")/window_bench_lib.sh"
build_bench_targets "$vesmora" bench_mapwait bench_baretk
mapwait=$build/bench/bench_mapwait
bare=$build/bench/bench_baretk
log=$(mktemp)
running=()  # what an early exit must not leave behind

stop() {
  local pid=$1
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.02; done
  kill -9 "$pid" 2>/dev/null || true
}
stop_all() {
  for pid in "${running[@]}"; do stop "$pid"; done
  rm -f "$log"
}
trap stop_all EXIT

# Starts a program and waits for its window: sets ms and pid.
launch() {
  local title=$1 program=$2 out
  out=$("$mapwait" "$title" 20000 "$program" 2>>"$log") || { cat "$log" >&2; exit 1; }
  ms=${out% *} pid=${out#* }
  running+=("$pid")
}

# One start-up, ended at once; the time is in ms.
start_and_stop() {
  launch "$1" "$2"
  stop "$pid"
  running=()
}

# CPU seconds of all the process's threads: utime+stime in clock ticks, and the scheduler's nanoseconds.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d\n", s }'; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

time_startups "$bare" "$vesmora" "$runs"

# Both idle side by side: a second to settle after the mapping, then the measured stretch.
launch bare "$bare"; bare_pid=$pid
launch vesmora "$vesmora"; vesmora_pid=$pid
sleep 1
b_ticks=$(cpu_ticks "$bare_pid") b_ns=$(cpu_ns "$bare_pid")
v_ticks=$(cpu_ticks "$vesmora_pid") v_ns=$(cpu_ns "$vesmora_pid")
sleep "$idle_seconds"
b_ticks=$(($(cpu_ticks "$bare_pid") - b_ticks)) b_ns=$(($(cpu_ns "$bare_pid") - b_ns))
v_ticks=$(($(cpu_ticks "$vesmora_pid") - v_ticks)) v_ns=$(($(cpu_ns "$vesmora_pid") - v_ns))
b_rss=$(rss_kib "$bare_pid") v_rss=$(rss_kib "$vesmora_pid")
hz=$(getconf CLK_TCK)

machine_conditions
echo "start-up runs (ms), bare Tk: ${bare_ms[*]}"
echo "start-up runs (ms), vesmora: ${vesmora_ms[*]}"
awk -v bm="$bare_median" -v vm="$vesmora_median" -v bt="$b_ticks" -v vt="$v_ticks" -v bn="$b_ns" -v vn="$v_ns" \
    -v hz="$hz" -v s="$idle_seconds" -v br="$b_rss" -v vr="$v_rss" -v runs="$runs" 'BEGIN {
  printf "%-34s %12s %12s %8s  %s\n", "", "bare Tk", "vesmora", "ratio", "goal"
  printf "%-34s %9.1f ms %9.1f ms %7.2fx  %s\n", "exec to window mapped (median of " runs ")", bm, vm, vm / bm,
         (vm <= 1.3 * bm ? "within 1.3x: met" : "within 1.3x: MISSED")
  bc = 100 * bt / hz / s; vc = 100 * vt / hz / s
  printf "%-34s %10.2f %% %10.2f %%           %s\n", "idle CPU over " s " s (utime+stime)", bc, vc,
         (vc < 1 ? "under 1% of a core: met" : "under 1% of a core: MISSED")
  printf "%-34s %10.3f %% %10.3f %%\n", "idle CPU over " s " s (schedstat)", 100 * bn / 1e9 / s, 100 * vn / 1e9 / s
  printf "%-34s %9.1f MB %9.1f MB %7.2fx\n", "resident memory (VmRSS)", br / 1024, vr / 1024, vr / br
}'

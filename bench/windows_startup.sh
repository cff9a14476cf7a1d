#!/usr/bin/env bash
# Start-up of the Windows program under Wine beside a bare Tk window of the same Tcl/Tk build under
# the same Wine: the time from starting wine to the program's window mapped, medians of several runs.
# Usage: bench/windows_startup.sh MAPWAIT WINDOWS-BUILD [RUNS]   (needs DISPLAY; RUNS default 10)
# MAPWAIT is bench_mapwait of the Linux build; WINDOWS-BUILD the tree make windows builds.
set -euo pipefail
mapwait=$(realpath "${1:?usage: $0 MAPWAIT WINDOWS-BUILD [RUNS]}")
build=$(realpath "${2:?usage: $0 MAPWAIT WINDOWS-BUILD [RUNS]}")
runs=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_bench_lib.sh"
source "$here/../tests/windows/lib.bash"
win_setup "$build/wineprefix"
vesmora=$build/vesmora/bin/vesmora.exe
bare=$build/bench/baretk/bin/bench_baretk.exe
log=$(mktemp)
trap 'win_cleanup; rm -f "$log"' EXIT

# One start-up to the window mapped, ended at once; the time is in ms.
start_and_stop() {
  local out
  out=$("$mapwait" "$1" 60000 wine "$2" 2>>"$log") || { cat "$log" >&2; exit 1; }
  ms=${out% *} win_pid=${out#* }
  kill "$win_pid" 2>/dev/null || true
  while kill -0 "$win_pid" 2>/dev/null; do sleep 0.02; done
  win_pid=
}

time_startups "$bare" "$vesmora" "$runs"

machine_conditions
echo "$(wine --version), Tk $(. "$build/deps/tcltk/lib/tkConfig.sh" && echo "$TK_VERSION$TK_PATCH_LEVEL") for Windows"
echo "start-up runs under Wine (ms), bare Tk: ${bare_ms[*]}"
echo "start-up runs under Wine (ms), vesmora: ${vesmora_ms[*]}"
awk -v bm="$bare_median" -v vm="$vesmora_median" -v runs="$runs" 'BEGIN {
  printf "%-40s %12s %12s %8s\n", "", "bare Tk", "vesmora", "ratio"
  printf "%-40s %9.1f ms %9.1f ms %7.2fx\n", "wine start to window mapped (median of " runs ")", bm, vm, vm / bm
}'

#!/usr/bin/env bash
# Start-up of the Windows program under Wine beside a bare Tk window of the same Tcl/Tk build under
# the same Wine: the time from starting wine to the program's window mapped, and to its first texts
# drawn in it, medians of several runs.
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

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Colours in the window's picture: a window that Wine has mapped but Tk has not drawn into yet is of
# one colour; texts bring their antialiased shades.
colours() { import -window "$1" -format %k info: 2>/dev/null || echo 0; }

# One start-up to the window mapped (ms, timed by mapwait) and to texts drawn in it (appended to
# drawn_TITLE; polled, so good to a screenshot's time), ended at once.
start_and_stop() {
  local title=$1 out start
  start=$(now_ms)
  out=$("$mapwait" "$title" 60000 wine "$2" 2>>"$log") || { cat "$log" >&2; exit 1; }
  ms=${out% *} win_pid=${out#* }
  win_wait_window "$title" 10
  while (($(colours "$win_window") < 3)); do sleep 0.01; done
  eval "drawn_$title+=($(($(now_ms) - start)))"
  kill "$win_pid" 2>/dev/null || true
  while kill -0 "$win_pid" 2>/dev/null; do sleep 0.02; done
  win_pid=
}

drawn_bare=() drawn_vesmora=()
time_startups "$bare" "$vesmora" "$runs"
drawn_bare=("${drawn_bare[@]:1}") drawn_vesmora=("${drawn_vesmora[@]:1}")  # not the warming start
bare_drawn=$(printf '%s\n' "${drawn_bare[@]}" | median)
vesmora_drawn=$(printf '%s\n' "${drawn_vesmora[@]}" | median)

machine_conditions
echo "$(wine --version), Tk $(. "$build/deps/tcltk/lib/tkConfig.sh" && echo "$TK_VERSION$TK_PATCH_LEVEL") for Windows"
echo "start-up runs under Wine (ms), bare Tk: ${bare_ms[*]}"
echo "start-up runs under Wine (ms), vesmora: ${vesmora_ms[*]}"
echo "to texts drawn (ms), bare Tk: ${drawn_bare[*]}"
echo "to texts drawn (ms), vesmora: ${drawn_vesmora[*]}"
awk -v bm="$bare_median" -v vm="$vesmora_median" -v bd="$bare_drawn" -v vd="$vesmora_drawn" -v runs="$runs" 'BEGIN {
  printf "%-42s %12s %12s %8s\n", "", "bare Tk", "vesmora", "ratio"
  printf "%-42s %9.1f ms %9.1f ms %7.2fx\n", "wine start to window mapped (median of " runs ")", bm, vm, vm / bm
  printf "%-42s %9.1f ms %9.1f ms %7.2fx\n", "wine start to texts drawn (median of " runs ")", bd, vd, vd / bd
}'

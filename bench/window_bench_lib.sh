# What the window benchmarks share: the display they need, the build tree of the vesmora they were given, and
# the machine's conditions. Sourced by bench/startup.sh and bench/streaming.sh.

# Sets build to the CMake build tree holding vesmora ($BENCH_BUILD if set) and builds the given targets there.
build_bench_targets() {
  local vesmora=$1 name
  name=$(basename "$0")
  shift
  build=${BENCH_BUILD:-$(dirname "$vesmora")}
  [[ -n ${DISPLAY:-} ]] || { echo "$name: no DISPLAY (run it under Xvfb)" >&2; exit 2; }
  [[ -f $build/CMakeCache.txt ]] || { echo "$name: $build is no CMake build tree; set BENCH_BUILD" >&2; exit 2; }
  cmake --build "$build" --target "$@" -j8 >/dev/null
}

machine_conditions() {
  echo "machine: $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) cores," \
    "load $(cut -d' ' -f1-3 /proc/loadavg), kernel $(uname -r), display $DISPLAY" \
    "($(xdpyinfo 2>/dev/null | awk '/vendor string/ { $1 = $2 = ""; print substr($0, 3); exit }'))"
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Times start-ups of the bare Tk window and of vesmora in turn, RUNS of each after one uncounted start
# of each (it warms the file cache). The caller's start_and_stop TITLE PROGRAM sets ms.
# Sets bare_ms, vesmora_ms (arrays) and bare_median, vesmora_median.
time_startups() {
  local bare=$1 vesmora=$2 runs=$3 i
  start_and_stop bare "$bare"
  start_and_stop vesmora "$vesmora"
  bare_ms=() vesmora_ms=()
  for ((i = 0; i < runs; i++)); do
    start_and_stop bare "$bare"; bare_ms+=("$ms")
    start_and_stop vesmora "$vesmora"; vesmora_ms+=("$ms")
  done
  bare_median=$(printf '%s\n' "${bare_ms[@]}" | median)
  vesmora_median=$(printf '%s\n' "${vesmora_ms[@]}" | median)
}

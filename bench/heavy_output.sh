#!/usr/bin/env bash
# The window under the output that real tools print, measured from outside on the real program: a very long
# line (5 MB and 100 MB), a progress bar of 20,000 CR updates, and a 10 s flood from a compiler that prints as
# fast as it can. For each: how long until the result box shows, how long a prompt takes to open after a click
# while the output comes and after the result box, and the program's peak memory.
# Usage: bench/heavy_output.sh PATH-TO-VESMORA [WAIT-S]   (needs DISPLAY; WAIT-S: the longest wait for each
# answer, default 60; a window that does not answer in time is ended and the figure reads ">WAIT-S"; a program
# that grows past $BENCH_MEMORY_CAP_GB, default 8, is ended too)
set -uo pipefail

vesmora=$(realpath "${1:?usage: $0 PATH-TO-VESMORA [WAIT-S]}")
cap_s=${2:-60}
cap_gb=${BENCH_MEMORY_CAP_GB:-8}  # the machine may be shared: a program past it is ended
memory_cap_kb=$((cap_gb * 1024 * 1024))
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/window_bench_lib.sh"
source "$here/../tests/program/lib.bash"
[[ -n ${DISPLAY:-} ]] || { echo "$(basename "$0"): no DISPLAY (run it under Xvfb)" >&2; exit 2; }

work=$(mktemp -d)
tag="VESMORA_HEAVY_OUTPUT_BENCH=$$"
trap 'end_tagged_processes "$tag" 2>/dev/null; rm -rf "$work"' EXIT
export PYTHONPATH="$here/../tests/support/standin"
python=$(command -v python3)

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# Waits, for as long as the program runs and at most the seconds given, for a visible window whose title
# matches; prints its id, or fails.
wait_titled() {  # pattern, seconds
  local id end
  end=$(awk -v t="$(now)" -v s="$2" 'BEGIN { printf "%.3f", t + s }')
  while kill -0 "$pid" 2>/dev/null && awk -v t="$(now)" -v e="$end" 'BEGIN { exit !(t < e) }'; do
    # xdotool's own name search misses titles beyond ASCII: compare each visible window's title here.
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $1 ]] && { echo "$id"; return 0; }
    done
    sleep 0.02
  done
  return 1
}

wait_gone() {  # window id, seconds
  local i
  for ((i = 0; i < $2 * 50; i++)); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.02
  done
  return 1
}

peak_kb() {  # pid
  local kb
  kb=$(awk '/VmHWM/ { print $2 }' "/proc/$1/status" 2>/dev/null)
  echo "${kb:-0}"
}

# Ends the program when it grows past the cap; its figure then tells when.
watch_memory() {  # pid
  while kill -0 "$1" 2>/dev/null; do
    if (( $(peak_kb "$1") > memory_cap_kb )); then
      since "$started" > "$work/capped"
      kill -KILL "$1"
      return
    fi
    sleep 0.1
  done
}

# The centre of the third button of the data table's row ("添加指定模块的所有数据文件"), which opens a prompt.
prompt_button_at() {  # window id -> "x y" on the window
  local id=$1 top y
  eval "$(xdotool getwindowgeometry --shell "$id")"
  top=$(import -window "$id" -crop "1x${HEIGHT}+40+0" txt:- 2>/dev/null |
    awk -F'[,: ]+' '/srgb\(64,85,89\)/ { print $2; exit }')
  y=$((top + 2))
  import -window "$id" -crop "${WIDTH}x1+0+${y}" txt:- 2>/dev/null |
    awk -F'[,: ]+' -v y="$y" '/srgb\(64,85,89\)/ { x = $1; if (x > last + 3) { if (start != "") runs[++n] = start " " last; start = x } last = x }
      END { runs[++n] = start " " last; split(runs[3], r, " "); print int((r[1] + r[2]) / 2), y + 6 }'
}

# Starts the program and a build of the script. Sets pid, id, prompt_x, prompt_y and started (the time of the
# build's start).
start_build() {  # script
  rm -f "$work/capped" "$work/compiler_end"
  start_build_of "$vesmora" "$tag" "$1" || return 1
  started=$(now)  # the click on "构建" came right before
  watch_memory "$pid" &
  read -r prompt_x prompt_y < <(prompt_button_at "$id")
}

# Clicks the prompt's button and answers the prompt; prints the seconds until it showed and until it was gone
# after Enter, or ">cap" for each that did not come.
click_and_answer() {
  local t prompt shown answered
  t=$(now)
  xdotool mousemove --window "$id" "$prompt_x" "$prompt_y" click 1
  if prompt=$(wait_titled '^添加指定模块数据$' "$cap_s"); then
    shown=$(since "$t")
    t=$(now)
    xdotool key Return
    wait_gone "$prompt" "$cap_s" && answered=$(since "$t") || answered=">$cap_s"
  else
    shown=">$cap_s" answered="-"
  fi
  echo "$shown $answered"
}

end_program() {
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  end_tagged_processes "$tag" 2>/dev/null
}

memory_figure() {  # peak kB -> text
  [[ -e $work/capped ]] && { echo ">$cap_gb GB at $(cat "$work/capped") s"; return; }
  awk -v kb="$1" 'BEGIN { printf "%.0f MB", kb / 1024 }'
}

# Notes when the result box first shows, whatever else waits meanwhile.
watch_box() {
  local box
  box=$(wait_titled '^(处理完毕|出错了).*用时' "$((cap_s * 3))") || return
  echo "$(now) $box" > "$work/box"
}

# Waits for the watcher's note of the result box; prints "time id", or fails.
box_seen() {
  local i
  for ((i = 0; i < cap_s * 50; i++)); do
    [[ -s $work/box ]] && { cat "$work/box"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}

# One run: the output the script prints, a prompt clicked at `click_at` s into the build and another after the
# result box; prints one line of figures.
measure() {  # name, script, click_at seconds
  local name=$1 script=$2 during box_at box after peak box_s end_delay
  rm -f "$work/box"
  start_build "$script" || { echo "$name: could not start the build"; end_program; return 1; }
  watch_box &
  sleep "$3"
  during=$(click_and_answer)
  if read -r box_at box < <(box_seen); then
    box_s=$(awk -v a="$started" -v b="$box_at" 'BEGIN { printf "%.2f", b - a }')
    end_delay=-
    [[ -s $work/compiler_end ]] && end_delay=$(awk -v e="$(cat "$work/compiler_end")" -v b="$box_at" \
      'BEGIN { printf "%.2f", b - e }')
    peak=$(peak_kb "$pid")
    xdotool key Return
    wait_gone "$box" 5
    after=$(click_and_answer)
  else
    box_s=">$cap_s" end_delay="-" after="- -" peak=$(peak_kb "$pid")
  fi
  end_program
  printf '%-16s %10s %12s %14s %14s %14s %16s\n' "$name" "$box_s" "$end_delay" \
    "${during% *}" "${during#* }" "${after% *}" "$(memory_figure "$peak")"
}

# What the stand-in compiler runs: prints, then notes when it ended.
write_script() {  # file, python body
  printf 'import sys, time\nout = sys.stdout.buffer\n%s\nout.flush()\nopen("%s", "w").write(repr(time.time()))\n' \
    "$2" "$work/compiler_end" > "$1"
}

write_script "$work/line5.py" 'out.write(b"word " * (5 * 1024 * 1024 // 5) + b"\n")'
write_script "$work/line100.py" '
piece = b"word " * (1024 * 1024 // 5)
for _ in range(100):
    out.write(piece)
out.write(b"\n")'
write_script "$work/progress.py" '
for i in range(20000):
    out.write(b"\r[%-60s] %3d%% %5d/20000" % (b"#" * (i * 60 // 20000), i * 100 // 20000, i))
out.write(b"\n")'
write_script "$work/flood.py" '
line = b"[0000000000] Nuitka-Scons: compiling module package.subpackage.module to C (stand-in)\n"
block = line * 4096
end = time.time() + 10
while time.time() < end:
    out.write(block)'

machine_conditions
echo "program $vesmora; longest wait for an answer ${cap_s} s"
echo "seconds: box = build start to the result box; after-end = compiler's end to the result box;"
echo "prompt = click to the prompt shown; answer = Enter to the prompt gone; during the output and after the box"
echo "(a click during the output that the result box overtakes shows no prompt: the box holds the input)"
printf '%-16s %10s %12s %14s %14s %14s %16s\n' output box-s after-end-s prompt-during answer-during prompt-after peak-memory
measure "5 MB line" "$work/line5.py" 1
measure "100 MB line" "$work/line100.py" 1
measure "20,000 CRs" "$work/progress.py" 1
measure "10 s flood" "$work/flood.py" 3

#!/usr/bin/env bash
# The X server ends while a build runs and floods the output pane: the
# program ends, and the compiler runs to its end after it, printing 30 more
# lines, instead of dying at its next line for want of a reader. The test
# runs its own X server, to be able to end it.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.bash"

work=$(mktemp -d)
tag="VESMORA_DISPLAY_LOST=$$"
xvfb=
trap 'end_tagged_processes "$tag"; [ -n "$xvfb" ] && kill -KILL "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export PYTHONPATH="$here/../support/standin"

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 & xvfb=$!
read -r -t 10 number <&"$display_fd" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$number

# Prints as fast as it can until the program has gone, so that the pane's
# reader is held and the pipe full when the X server ends; then a line every
# 100 ms, 30 of them, and how many went out to its "finished" file.
cat > "$work/app.py" <<PY
import os, sys, time
open("$work/started", "w").close()
block = b"flooding the output pane " * 4000 + b"\n"
while not os.path.exists("$work/exited"):
    sys.stdout.buffer.write(block)
after_exit = 0
while after_exit < 30:
    print("line", after_exit, flush=True)
    after_exit += 1
    time.sleep(0.1)
with open("$work/finished", "w") as finished:
    finished.write(str(after_exit))
PY

start_build_of "$program" "$tag" "$work/app.py" || exit 1
for _ in $(seq 100); do [ -e "$work/started" ] && break; sleep 0.1; done
[ -e "$work/started" ] || { echo "the build did not start"; exit 1; }
sleep 1  # the flood fills the pane's queue

kill -TERM "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=
wait_exit_status $pid 10
touch "$work/exited"
for _ in $(seq 100); do [ -s "$work/finished" ] && break; sleep 0.1; done
echo "exit status $status, lines printed after the exit: $(cat "$work/finished" 2>/dev/null || echo none)"
[ "$status" != running ] && [ "$(cat "$work/finished" 2>/dev/null)" = 30 ] || exit 1
wait_tagged_processes_end "$tag" 3 || { echo "processes left after the compiler's end"; exit 1; }

#!/usr/bin/env bash
# "退出" while a build runs: the program ends at once with status 0 and the
# compiler is left running.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.bash"

work=$(mktemp -d)
trap 'touch "$work/go"; rm -rf "$work"' EXIT
cat > "$work/app.py" <<PY
import os, time
open("$work/started", "w").close()
while not os.path.exists("$work/go"):
    time.sleep(0.05)
PY
export PYTHONPATH="$here/../support/standin"

"$program" & pid=$!
id=$(wait_for_window vesmora) || { kill $pid; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.3
# The caret starts in the interpreter field; two tabs lead to the script field.
xdotool type --delay 5 "$(command -v python3)"
xdotool key Tab Tab
xdotool type --delay 5 "$work/app.py"
click_bottom_button "$id" 1 && sleep 0.3 && click_bottom_button "$id" 2 || { kill $pid; exit 1; }
for _ in $(seq 100); do [ -e "$work/started" ] && break; sleep 0.1; done
[ -e "$work/started" ] || { echo "the build did not start"; kill $pid; exit 1; }

click_bottom_button "$id" 3
wait_exit_status $pid 3
echo "exit status: $status"
compiler_alive=no
pgrep -f "$work/app.py" >/dev/null && compiler_alive=yes
echo "compiler still running: $compiler_alive"
[ "$status" = 0 ] && [ "$compiler_alive" = yes ]

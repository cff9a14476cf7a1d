#!/usr/bin/env bash
# Closed through the close box (the window manager's WM_DELETE_WINDOW): exit status 0.
set -u
program=$1 close_window=$2
. "$(dirname "$0")/lib.bash"

"$program" & pid=$!
wait_for_window vesmora >/dev/null || { kill $pid; exit 1; }
"$close_window" vesmora
wait_exit_status $pid 5
echo "exit status: $status"
[ "$status" = 0 ]

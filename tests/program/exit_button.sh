#!/usr/bin/env bash
# Started as a user starts it, closed with "退出": exit status 0.
set -u
program=$1
. "$(dirname "$0")/lib.bash"

"$program" & pid=$!
id=$(wait_for_window vesmora) || { kill $pid; exit 1; }
sleep 0.3
click_bottom_button "$id" 3 || { kill $pid; exit 1; }
wait_exit_status $pid 5
echo "exit status: $status"
[ "$status" = 0 ]

#!/usr/bin/env bash
# Without a display the program says why in one line and exits with status 1.
set -u
program=$1
message=$(env -u DISPLAY "$program" 2>&1 </dev/null)
status=$?
echo "exit status: $status; said: $message"
[ "$status" = 1 ] && [ "$(printf '%s\n' "$message" | wc -l)" = 1 ] && [[ "$message" == vesmora:* ]]

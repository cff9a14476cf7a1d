#!/usr/bin/env bash
# Takes a PNG of the Windows program's main window under Wine as it first shows.
# Usage: scripts/windows/screenshot.sh PROGRAM.exe PREFIX OUT.png   (needs DISPLAY)
set -euo pipefail
program=$1 out=$3
. "$(dirname "$0")/../../tests/windows/lib.bash"
win_setup "$2"
win_start "$program"
win_wait_window vesmora
sleep 2  # Wine draws the first show of a window in steps
import -window "$win_window" "$out"
win_close_window
win_wait_exit 20
echo "wrote $out"

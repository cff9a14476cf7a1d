#!/usr/bin/env bash
# The program's folder, copied elsewhere as a user would, starts from there: Tcl/Tk find their
# scripts beside it, the window titled "vesmora" maps, and closing it ends the program with status 0.
# Usage: start_and_close.sh FOLDER PREFIX   (FOLDER holds bin/vesmora.exe)
set -u
folder=$1
. "$(dirname "$0")/lib.bash"
win_setup "$2"

copy="$WINEPREFIX/drive_c/Program Files/vesmora 试用 (x86)"
rm -rf "$copy"
cp -r "$folder" "$copy"
trap 'win_cleanup; rm -rf "$copy"' EXIT

win_start 'C:\Program Files\vesmora 试用 (x86)\bin\vesmora.exe'
win_wait_window vesmora || exit 1
win_close_window
win_wait_exit 20
echo "exit status: $win_status"
[[ $win_status == 0 ]]

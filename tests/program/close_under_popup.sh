#!/usr/bin/env bash
# The close box of the main window while a pop-up of the front end is open:
# a text prompt, the file dialog, the folder dialog. Each time the program
# ends at once with status 0 and leaves no window behind.
set -u
program=$1 close_window=$2
. "$(dirname "$0")/lib.bash"

visible_windows() { xdotool search --onlyvisible --name . 2>/dev/null | sort; }

# Waits for a visible window that was not there before; true when one came.
wait_for_new_window() {  # the windows before
  for _ in $(seq 100); do
    [ -n "$(comm -13 <(echo "$1") <(visible_windows))" ] && return 0
    sleep 0.1
  done
  return 1
}

failed=0
# The add buttons under the data table, reached with Tab from the interpreter
# field, where the focus starts: 36 Tabs to "添加文件", 37 to "添加目录", 38 to
# "添加指定模块的所有数据文件".
for case in "36 file dialog" "37 folder dialog" "38 text prompt"; do
  read -r tabs what <<<"$case"
  "$program" & pid=$!
  id=$(wait_for_window vesmora) || { kill $pid; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))  # no window manager: the keys go where the pointer is
  sleep 0.3
  before=$(visible_windows)
  xdotool key --delay 20 $(printf 'Tab %.0s' $(seq "$tabs")) space
  if ! wait_for_new_window "$before"; then
    echo "$what: it did not open"; kill $pid; wait $pid; failed=1; continue
  fi
  sleep 0.3
  "$close_window" vesmora
  wait_exit_status $pid 3
  left=$(visible_windows)
  echo "$what: exit status $status"
  if [ "$status" = running ]; then kill $pid; wait $pid; failed=1; fi
  [ "$status" = 0 ] || failed=1
  [ -z "$left" ] || { echo "$what: windows left: $left"; failed=1; }
done
exit $failed

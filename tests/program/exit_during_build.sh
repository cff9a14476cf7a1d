#!/usr/bin/env bash
# "退出" or the close box while a build runs: the program ends at once with
# status 0, and the compiler runs to its end after the window is gone,
# printing a line every 100 ms; its reader ends with it.
set -u
program=$1 close_window=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.bash"

work=$(mktemp -d)
tag="VESMORA_EXIT_DURING_BUILD=$$"
trap 'end_tagged_processes "$tag"; rm -rf "$work"' EXIT
export PYTHONPATH="$here/../support/standin"

# Builds a script that prints until 30 lines after the run's "exited" file,
# then writes how many to its "finished" file; a failed print ends it early.
exit_during_build() {  # run name, how to leave: button or close_box
  local run=$work/$1
  mkdir "$run"
  cat > "$run/app.py" <<PY
import os, time
open("$run/started", "w").close()
after_exit = 0
while after_exit < 30:
    print("line", after_exit, flush=True)
    time.sleep(0.1)
    if os.path.exists("$run/exited"):
        after_exit += 1
with open("$run/finished", "w") as finished:
    finished.write(str(after_exit))
PY
  start_build_of "$program" "$tag" "$run/app.py" || return 1
  for _ in $(seq 100); do [ -e "$run/started" ] && break; sleep 0.1; done
  [ -e "$run/started" ] || { echo "$1: the build did not start"; return 1; }
  sleep 0.3  # a few lines reach the pane

  case $2 in
    button) click_bottom_button "$id" 3 ;;
    close_box) "$close_window" vesmora ;;
  esac
  wait_exit_status $pid 3
  touch "$run/exited"
  for _ in $(seq 100); do [ -s "$run/finished" ] && break; sleep 0.1; done
  echo "$1: exit status $status, lines printed after the exit: $(cat "$run/finished" 2>/dev/null || echo none)"
  [ "$status" = 0 ] && [ "$(cat "$run/finished" 2>/dev/null)" = 30 ] || return 1
  wait_tagged_processes_end "$tag" 3 || { echo "$1: processes left after the compiler's end"; return 1; }
}

exit_during_build exit_button button && exit_during_build close_box close_box

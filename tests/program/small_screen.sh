#!/usr/bin/env bash
# On a 1366x768 screen, smaller than the main window at its 14-pixel fonts,
# the window opens with its top-left corner on the screen: where it does not
# fit it starts at 0, where it fits it is centred.
set -u
program=$1 close_window=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ "${VESMORA_SMALL_SCREEN:-}" != 1 ]; then
  # A screen of its own, whatever the display the other tests use.
  VESMORA_SMALL_SCREEN=1 exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" bash "$0" "$@"
fi
. "$here/lib.bash"

"$program" & pid=$!
id=$(wait_for_window vesmora) || { kill $pid; exit 1; }
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$id")"
"$close_window" vesmora
wait_exit_status $pid 5
[ "$status" = running ] && kill $pid

screen_width=1366 screen_height=768
place() {  # window size, screen size -> where the window belongs
  local at=$(( $2 / 2 - ($1 + 1) / 2 ))
  (( at + $1 > $2 )) && at=$(( $2 - $1 ))
  (( at < 0 )) && at=0
  echo $at
}
want_x=$(place "$WIDTH" $screen_width) want_y=$(place "$HEIGHT" $screen_height)
echo "window ${WIDTH}x${HEIGHT} at $X,$Y on ${screen_width}x${screen_height}; expected $want_x,$want_y; exit status $status"
(( X >= 0 && Y >= 0 )) && [ "$X" = "$want_x" ] && [ "$Y" = "$want_y" ] && [ "$status" = 0 ]

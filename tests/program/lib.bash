# Helpers for driving the built program from outside, as a user would:
# xdotool for the pointer and the keyboard, a screenshot to find the buttons.
. "$(dirname "${BASH_SOURCE[0]}")/../support/processes.bash"

wait_for_window() {  # title -> window id
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled $1" >&2
  return 1
}

# Clicks the n-th button (1-based) of the bottom row: the only things drawn in
# the buttons' colour #405559 along a line through that row.
click_bottom_button() {  # window id, n
  local id=$1 n=$2 geometry width height y runs x
  eval "$(xdotool getwindowgeometry --shell "$id")"
  width=$WIDTH height=$HEIGHT
  y=$((height - 5 - 3 - 3))  # below the button texts, above their bottom edges
  # A button under the pointer is drawn in its active colours: move away first.
  xdotool mousemove --window "$id" 2 2
  sleep 0.2
  runs=$(import -window "$id" -crop "${width}x1+0+${y}" txt:- 2>/dev/null |
    awk -F'[,: ]+' '/srgb\(64,85,89\)/ { x = $1; if (x > last + 3) { if (start != "") print start, last; start = x } last = x }
                    END { if (start != "") print start, last }')
  x=$(echo "$runs" | sed -n "${n}p" | awk '{ print int(($1 + $2) / 2) }')
  [ -n "$x" ] || { echo "bottom button $n not found" >&2; return 1; }
  xdotool mousemove --window "$id" "$x" "$y" click 1
}

# Starts the program with an entry added to its environment, types the
# interpreter and the script into its window, composes the command line and
# starts the build. Sets pid and id (the window's).
start_build_of() {  # program, NAME=VALUE, script
  env "$2" "$1" & pid=$!
  id=$(wait_for_window vesmora) || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.3
  # The caret starts in the interpreter field; two tabs lead to the script field.
  xdotool type --delay 5 "$(command -v python3)"
  xdotool key Tab Tab
  xdotool type --delay 5 "$3"
  click_bottom_button "$id" 1 && sleep 0.3 && click_bottom_button "$id" 2
}

# Waits for a child to end; its exit status in $status ("running" if it did not).
wait_exit_status() {  # pid, seconds
  status=running
  for _ in $(seq $(( $2 * 10 ))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      status=$?
      return 0
    fi
    sleep 0.1
  done
}

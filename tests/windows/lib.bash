# Sourced by the tests of the Windows program: starts a Windows program under Wine in the test
# prefix, waits for its window, ends it, and leaves no process behind.
#   win_setup PREFIX             before anything else; ends everything it started when the test exits
#   win_start PROGRAM [ARG...]   starts it under Wine; its pid in win_pid
#   win_wait_window TITLE [S]    the visible window titled exactly TITLE (any script), its id in win_window
#   win_close_window             Alt+F4 to win_window, as a user closes a window from the keyboard
#   win_wait_exit [S]            waits for win_pid to end; its exit status in win_status ("running" if not)
# Run by scripts/windows/wine-session.sh (as make test does), the session's Wine server is used;
# run alone, the test keeps a server of its own up and ends it at exit.
win_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
win_pid=
win_window=
win_own_server=

win_setup() {
  wine_prefix=$(realpath -m "$1")
  source "$win_lib_dir/../../scripts/windows/wine-env.sh"
  [[ -n ${DISPLAY:-} ]] || { echo "no DISPLAY (run it under Xvfb)" >&2; exit 2; }
  trap win_cleanup EXIT
  if [[ ${VESMORA_WINE_SESSION:-} != "$WINEPREFIX" ]]; then
    wine_prefix_ready
    "$wineserver" -p
    win_own_server=yes
  fi
}

win_cleanup() {
  if [[ -n $win_pid ]] && kill -0 "$win_pid" 2>/dev/null; then
    kill "$win_pid" 2>/dev/null
    wait "$win_pid" 2>/dev/null
  fi
  if [[ -n $win_own_server ]]; then
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
  fi
  return 0
}

win_start() {
  wine "$@" </dev/null &
  win_pid=$!
}

# Polls, as Wine's first show of a window can take seconds. Titles are compared as xdotool
# getwindowname reads them: xdotool's own --name matching misses titles outside Latin-1.
win_wait_window() {
  local title=$1 seconds=${2:-60} id deadline
  deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      if [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$title" ]]; then
        win_window=$id
        return 0
      fi
    done
    kill -0 "$win_pid" 2>/dev/null || { echo "the program ended before its window \"$title\" showed" >&2; return 1; }
    sleep 0.1
  done
  echo "no window titled \"$title\" within $seconds s" >&2
  return 1
}

win_close_window() {
  xdotool windowfocus --sync "$win_window" && xdotool key alt+F4
}

win_wait_exit() {
  local deadline=$((SECONDS + ${1:-20}))
  win_status=running
  while ((SECONDS < deadline)); do
    if ! kill -0 "$win_pid" 2>/dev/null; then
      wait "$win_pid"
      win_status=$?
      win_pid=
      return 0
    fi
    sleep 0.1
  done
}

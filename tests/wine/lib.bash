# Helpers for driving vesmora.exe under Wine from outside, as a user would:
# the keyboard through xdotool, the clipboard through xclip, window titles
# through xdotool getwindowname (its --name search misses non-Latin-1 ones).
# A test sources this with its own arguments: vesmora.exe, the stand-in
# python.exe and the Wine prefix. Every process a helper starts is ended
# when the test exits, after the commands the test put in at_exit.
set -u
vesmora=$(realpath "$1") standin=$(realpath "$2") wine_prefix=$(realpath -m "$3")  # Wine wants an absolute prefix
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
source "$repo/scripts/windows/wine-env.sh"

pids_to_end=()
started_wineserver=no
vesmora_pid=
at_exit=()
trap 'end_everything; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

end_everything() {
  local command pid
  for command in "${at_exit[@]}"; do eval "$command"; done
  for pid in "${pids_to_end[@]}"; do kill "$pid" 2>/dev/null; done
  if [ "$started_wineserver" = yes ]; then
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
  fi
  return 0
}

# A Wine server for the prefix: the session's when one runs, else one of the
# test's own, ended with the test. Wine's services start with the first
# program: started here they hold none of the test's pipes open.
wine_up() {
  wine_prefix_ready
  "$wineserver" -p 2>/dev/null
  if [ $? -eq 0 ]; then
    started_wineserver=yes
    wine wineboot </dev/null >/dev/null 2>&1
  fi
}

# Polls a condition (a command) every 0.1 s for up to $2 seconds.
wait_until() {  # seconds, command...
  local tenths=$(( $1 * 10 ))
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The id of a visible window whose title starts with $1.
window_titled() {  # title prefix
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    case "$(xdotool getwindowname "$id" 2>/dev/null)" in
      "$1"*) echo "$id"; return 0 ;;
    esac
  done
  return 1
}

no_window_titled() { ! window_titled "$1" >/dev/null; }

title_of_window_titled() { xdotool getwindowname "$(window_titled "$1")" 2>/dev/null; }

# A stand-in python.exe in its own folder of the prefix, with blanks and
# parentheses in its path. Sets standin_dir (the Linux path) and
# standin_exe (the Windows one).
install_standin() {  # exe, folder name below C:\Program Files (x86)
  standin_dir="$WINEPREFIX/drive_c/Program Files (x86)/$2"
  standin_exe="C:\\Program Files (x86)\\$2\\python.exe"
  rm -rf "$standin_dir"
  mkdir -p "$standin_dir"
  cp "$1" "$standin_dir/python.exe"
}

# Starts vesmora.exe and waits until its main window shows; sets main_window.
start_vesmora() {
  wine "$vesmora" >"$work/vesmora.out" 2>&1 &
  vesmora_pid=$!
  pids_to_end+=("$vesmora_pid")
  wait_until 60 window_titled vesmora >/dev/null || { echo "no window titled vesmora"; return 1; }
  main_window=$(window_titled vesmora)
  # Without a window manager the keyboard goes to the window under the pointer.
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  # The first show under Wine takes a moment to draw; the keys wait for it.
  sleep 1
}

# Fills the fields of the first two rows from the interpreter field on (the
# caret starts there; each next field is two tabs on, past a browse button),
# goes back to the interpreter field, and presses the buttons before it:
# Shift+Tab reaches 退出, then 构建, then 生成构建命令; Space presses one.
fill_fields_then_generate_and_build() {  # text of each field, in order
  local count=0 text
  for text in "$@"; do
    [ $count -gt 0 ] && xdotool key Tab Tab
    enter_text "$text"
    count=$((count + 1))
  done
  for _ in $(seq $(( 2 * (count - 1) + 3 ))); do xdotool key shift+Tab; done
  xdotool key space
  xdotool key Tab space
}

# Puts text on the clipboard, as another program that copied it would; the
# owner stays up until the next put or the end of the test.
clipboard_owner=
put_on_clipboard() {  # text
  [ -n "$clipboard_owner" ] && kill "$clipboard_owner" 2>/dev/null
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  clipboard_owner=$!
  pids_to_end+=("$clipboard_owner")
  wait_until 5 sh -c "xclip -o -selection clipboard >/dev/null 2>&1"
}

# Types text into the focused field. xdotool's typing cannot give Wine a
# character outside the BMP (it arrives as "??"), so each of those is pasted
# with Ctrl+V from the clipboard instead.
enter_text() {  # text
  local run
  while IFS= read -r -d '' run; do
    case "$run" in
      P*) put_on_clipboard "${run#P}" && xdotool key ctrl+v && sleep 0.3 ;;
      T*) xdotool type --delay 15 -- "${run#T}" ;;
    esac
  done < <(python3 -c '
import re, sys
for run in re.findall(r"[\U00010000-\U0010FFFF]+|[^\U00010000-\U0010FFFF]+", sys.argv[1]):
    sys.stdout.write(("P" if ord(run[0]) > 0xFFFF else "T") + run + "\0")
' "$1")
}

# The text of the focused text box or field: select all (Ctrl+/), copy, and
# read the clipboard once Wine has handed it over.
focused_text() {
  [ -n "$clipboard_owner" ] && kill "$clipboard_owner" 2>/dev/null
  clipboard_owner=
  xdotool key ctrl+slash ctrl+c
  wait_until 10 sh -c "xclip -o -selection clipboard -t UTF8_STRING >'$work/clipboard' 2>/dev/null" || return 1
  cat "$work/clipboard"
}

# The arguments the stand-in got, one a line, decoded; and its other facts.
recorded() {  # key: arg | cwd | PYTHONPATH | PYTHONHOME
  python3 - "$standin_dir/record.txt" "$1" <<'PY'
import sys
for line in open(sys.argv[1], encoding="ascii"):
    key, _, value = line.rstrip("\n").partition(" ")
    if key == sys.argv[2]:
        print(value if value == "absent" else bytes.fromhex(value).decode("utf-8"))
PY
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Waits for a child to end; its exit status in $status ("running" if it did not).
wait_exit_status() {  # pid, seconds
  status=running
  wait_until "$2" process_gone "$1" || return 0
  wait "$1"
  status=$?
}

# Helpers for driving vesmora.exe under Wine from outside, as a user would:
# the keyboard through xdotool, the clipboard through xclip, window titles
# through xdotool getwindowname (its --name search misses non-Latin-1 ones).
# Built on the Windows program tests' helpers (tests/windows/lib.bash). A
# test sources this with its own arguments: vesmora.exe, the stand-in
# python.exe and the Wine prefix. When the test exits, the commands it put
# in at_exit run, then every process a helper started is ended.
set -u
vesmora=$(realpath "$1") standin=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../windows/lib.bash"
win_setup "$3"
work=$(mktemp -d)

pids_to_end=()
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
  win_cleanup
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

# Starts vesmora.exe and waits until its main window shows.
start_vesmora() {
  win_start "$vesmora"
  win_wait_window vesmora || return 1
  # Without a window manager the keyboard goes to the window under the pointer.
  eval "$(xdotool getwindowgeometry --shell "$win_window")"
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
    enter_text "$text" || return 1
    count=$((count + 1))
  done
  for _ in $(seq $(( 2 * (count - 1) + 3 ))); do xdotool key shift+Tab; done
  xdotool key space
  xdotool key Tab space
}

# Dismisses a build's result box with Return; 构建 has the focus again, and
# Tab leads to 退出, which must end the program with status 0.
dismiss_result_then_exit() {  # title prefix of the box
  xdotool key Return
  wait_until 10 no_window_titled "$1" || fail "the box '$1' stayed"
  xdotool key Tab space
  win_wait_exit 20
  [ "$win_status" = 0 ] || fail "exit status $win_status after 退出"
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

# Enters text into the focused field, replacing what it holds, and reads it
# back. xdotool types a character that is on no key by mapping a spare key
# to it for a moment: Wine gets a character outside the BMP that way as
# "??", and now and then loses one inside it, when the mapping is gone
# before Wine reads the key. So xdotool types only ASCII, and any other text
# is pasted whole with Ctrl+V, as a user would paste it; Wine takes a new
# clipboard over in its own time, so a paste that brought the old one is
# made again.
enter_text() {  # text
  local attempt
  for attempt in 1 2 3 4 5; do
    xdotool key ctrl+slash  # select all: what comes next replaces it
    if LC_ALL=C grep -q '^[[:print:]]*$' <<<"$1"; then
      xdotool type --delay 15 -- "$1"
    else
      put_on_clipboard "$1" && xdotool key ctrl+v
    fi
    focused_text_is "$1" 5 && return 0
  done
  return 1
}

# Whether the focused text box or field holds the text: select all (Ctrl+/),
# copy, and read the clipboard until Wine hands over that text, for up to
# $2 seconds (Wine takes the X clipboard over in its own time, and until then
# an older copy may still be served). Says what it last read if not.
focused_text_is() {  # text, seconds
  [ -n "$clipboard_owner" ] && kill "$clipboard_owner" 2>/dev/null
  clipboard_owner=
  xdotool key ctrl+slash ctrl+c
  wait_until "$2" clipboard_holds "$1" && return 0
  echo "the clipboard holds '$(cat "$work/clipboard")', not '$1'"
  return 1
}

clipboard_holds() {
  xclip -o -selection clipboard -t UTF8_STRING >"$work/clipboard" 2>/dev/null &&
    [ "$(cat "$work/clipboard")" = "$1" ]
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

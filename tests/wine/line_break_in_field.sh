#!/usr/bin/env bash
# A script name pasted with its line end under Wine: "生成构建命令" composes
# nothing and shows the error box; the command box keeps the line composed
# before, and "构建" then runs that line, with the script as its last piece.
source "$(dirname "$0")/lib.bash" "$@"

install_standin "$standin" "Py 3 (line end)"
message="出错了，输入中含有换行符，请删除后重新生成构建命令"

start_vesmora || fail "vesmora did not start"
enter_text "$standin_exe" || fail "the interpreter field did not take its text"
xdotool key Tab Tab
enter_text 'C:\app.py' || fail "the script field did not take its text"
# From the script field five Shift+Tabs reach 生成构建命令.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
composed="\"$standin_exe\" -m nuitka --mingw64 --standalone --assume-yes-for-downloads C:\\app.py"

# Back to the script field (Tab past 构建 and 退出 to the interpreter field,
# then two on), and the name pasted over it with a line feed after it.
xdotool key Tab Tab Tab Tab Tab ctrl+slash
put_on_clipboard $'C:\\app.py\n' || fail "the clipboard did not take the text"
xdotool key ctrl+v
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space

wait_until 20 window_titled "$message" >/dev/null || fail "no error box; windows: $(title_of_window_titled '')"
[ "$(title_of_window_titled "$message")" = "$message" ] || fail "error box titled '$(title_of_window_titled "$message")'"
import -window root wine_line_break.png
xdotool key Return
wait_until 10 no_window_titled "$message" || fail "the error box stayed"

# 生成构建命令 has the focus again; the output pane is before it, the command
# box before that (a text box is left backwards with Ctrl+Shift+Tab).
xdotool key shift+Tab ctrl+shift+Tab
focused_text_is "$composed" 10 || fail "the command box changed"

# Ctrl+Tab to the pane, Ctrl+Tab to 生成构建命令, Tab to 构建.
xdotool key ctrl+Tab ctrl+Tab Tab space
wait_until 60 window_titled "处理完毕" >/dev/null || fail "no message box; windows: $(title_of_window_titled '')"
printf '%s\n' "$standin_exe" -m nuitka --mingw64 --standalone --assume-yes-for-downloads 'C:\app.py' >"$work/expected"
recorded arg >"$work/arguments"
diff "$work/expected" "$work/arguments" || fail "the build did not run the line composed before (expected, got)"

dismiss_result_then_exit "处理完毕"
echo "ok"

#!/usr/bin/env bash
# "生成构建命令" then "构建" under Wine: the stand-in starts through cmd.exe
# from a path with blanks and parentheses and gets every piece as one
# argument, byte for byte, %PATH% unexpanded; PYTHONPATH and PYTHONHOME name
# its folder. Its output, CRLF lines in code page 936 with one bad byte pair
# among them, shows as lines of Chinese in the pane; status 0 gives the
# message box, and "退出" then ends the program with status 0.
source "$(dirname "$0")/lib.bash" "$@"

install_standin "$standin" "Py 3 (build)"
script="C:\\My Scripts (1)\\a&b^c,d;e!f'g 中文😀.py"
output_dir="C:\\out put (2)\\&^,;!' 目录😀"
output_name="app (3) &^,;!' %PATH% 名字😀"

start_vesmora || fail "vesmora did not start"
fill_fields_then_generate_and_build "$standin_exe" "$script" "$output_dir" "$output_name" || fail "a field did not take its text"

wait_until 60 window_titled "处理完毕" >/dev/null || fail "no message box; windows: $(title_of_window_titled '')"
title=$(title_of_window_titled "处理完毕")
[[ $title =~ ^处理完毕，用时[0-9]+(\.[0-9]+)?s$ ]] || fail "message box titled '$title'"
import -window root wine_build.png

printf '%s\n' "$standin_exe" -m nuitka --mingw64 --standalone --assume-yes-for-downloads \
  "--output-filename=$output_name" "--output-dir=$output_dir" "$script" >"$work/expected"
recorded arg >"$work/arguments"
diff "$work/expected" "$work/arguments" || fail "the arguments differ (expected, got)"
folder="C:\\Program Files (x86)\\Py 3 (build)"
[ "$(recorded PYTHONPATH)" = "$folder" ] || fail "PYTHONPATH: $(recorded PYTHONPATH)"
[ "$(recorded PYTHONHOME)" = "$folder" ] || fail "PYTHONHOME: $(recorded PYTHONHOME)"

# The box's button has the focus; afterwards 构建 has it again, and two
# Shift+Tabs lead to the output pane.
xdotool key Return
wait_until 10 no_window_titled "处理完毕" || fail "the message box stayed"
xdotool key shift+Tab shift+Tab
expected_pane=$(printf '%s\n' "standin: started" "standin: on the error stream" "gbk: 中文输出" "bad: � |" \
  "standin: done")
focused_text_is "$expected_pane" 10 || fail "the pane does not show the output as lines"

# In a text box Tab is a tab character; Ctrl+Tab leaves it, for 生成构建命令.
xdotool key ctrl+Tab Tab Tab space
win_wait_exit 20
[ "$win_status" = 0 ] || fail "exit status $win_status after 退出"
echo "ok"

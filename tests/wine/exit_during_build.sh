#!/usr/bin/env bash
# "退出" while the compiler still runs under Wine: the program ends at once
# with status 0; the compiler is left running, and finishes when told to.
source "$(dirname "$0")/lib.bash" "$@"

install_standin "$standin" "Py 3 (exit)"
touch "$standin_dir/wait.txt"  # the stand-in waits while this is there
at_exit+=("rm -f \"$standin_dir/wait.txt\"")

start_vesmora || fail "vesmora did not start"
fill_fields_then_generate_and_build "$standin_exe" 'C:\app.py' || fail "a field did not take its text"
wait_until 60 test -e "$standin_dir/record.txt" || fail "the compiler did not start"

# 构建 is disabled while the build runs, so the focus moves on from it when
# Tab is pressed; 退出 is the next control either way.
xdotool key Tab space
win_wait_exit 20
[ "$win_status" = 0 ] || fail "exit status $win_status after 退出 during the build"
no_window_titled vesmora || fail "the window is still there"
# Wine's processes show their Windows command lines to ps.
compiler_running() { pgrep -f 'Py 3 \(exit\)\\python\.exe' >/dev/null; }
compiler_running || fail "the compiler ended with the program"
rm -f "$standin_dir/wait.txt"
wait_until 20 eval '! compiler_running' || fail "the compiler did not finish"
echo "ok"

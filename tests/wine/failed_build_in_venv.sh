#!/usr/bin/env bash
# A virtual environment's interpreter (pyvenv.cfg beside it) under Wine:
# PYTHONPATH names its folder and PYTHONHOME is absent from the compiler's
# environment; an exit status other than 0 gives the error box.
source "$(dirname "$0")/lib.bash" "$@"

install_standin "$standin" "venv (1)"
printf 'home = C:\\Python312\r\n' >"$standin_dir/pyvenv.cfg"
echo 3 >"$standin_dir/status.txt"

start_vesmora || fail "vesmora did not start"
fill_fields_then_generate_and_build "$standin_exe" 'C:\app.py' || fail "a field did not take its text"

wait_until 60 window_titled "出错了" >/dev/null || fail "no error box; windows: $(title_of_window_titled '')"
title=$(title_of_window_titled "出错了")
[[ $title =~ ^出错了，请对照输出检查信息，用时[0-9]+(\.[0-9]+)?s$ ]] || fail "error box titled '$title'"
[ "$(recorded PYTHONPATH)" = "C:\\Program Files (x86)\\venv (1)" ] || fail "PYTHONPATH: $(recorded PYTHONPATH)"
[ "$(recorded PYTHONHOME)" = absent ] || fail "PYTHONHOME: $(recorded PYTHONHOME)"

dismiss_result_then_exit "出错了"
echo "ok"

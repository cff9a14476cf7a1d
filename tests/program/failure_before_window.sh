#!/usr/bin/env bash
# A failure after the output capture has started but before the window exists
# (here an X resource of the user's that Tk rejects while the window is built)
# is reported on standard error with its kind, its message and the steps that
# led to it, and the program exits with status 1.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# Tk reads ~/.Xdefaults when the display holds no resources of its own.
printf '*Label.wrapLength: bogus\n' > "$home/.Xdefaults"
said=$(HOME=$home "$program" 2>&1 >/dev/null </dev/null)
status=$?
echo "exit status: $status; said: $said"
expected='vesmora: toolkit::tcl::Error: bad screen distance "bogus" <- making the element "使用的Python解释器位置" <- building the window "vesmora"'
[ "$status" = 1 ] && [ "$said" = "$expected" ]

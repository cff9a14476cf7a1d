#!/usr/bin/env bash
# vesmora.exe is a windowed (GUI subsystem) program: started from Explorer it opens no console.
# Usage: windowed_subsystem.sh PROGRAM.exe
set -euo pipefail
subsystem=$(LC_ALL=C x86_64-w64-mingw32-objdump -p "$1" | awk '$1 == "Subsystem" { print $2 }')
echo "subsystem: $subsystem"
[[ $subsystem == 00000002 ]]  # IMAGE_SUBSYSTEM_WINDOWS_GUI; a console program says 00000003

#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, booting the prefix first if needed; the
# program's exit status is this script's. CMake uses it to run the Windows tests.
# Usage: scripts/windows/wine-run.sh PREFIX PROGRAM.exe [ARGUMENT...]
set -euo pipefail
wine_prefix=$(realpath -m "${1:?usage: $0 PREFIX PROGRAM.exe [ARGUMENT...]}")
shift
source "$(dirname "$0")/wine-env.sh"
wine_prefix_ready
exec wine "$@"

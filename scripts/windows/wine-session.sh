#!/usr/bin/env bash
# Runs a command (a ctest run, a benchmark) with a Wine server kept up in the private prefix for its
# whole length, so that each Windows program it starts does not boot Wine anew, and ends that Wine
# afterwards, whatever the command's outcome: no Wine process is left behind.
# Usage: scripts/windows/wine-session.sh PREFIX COMMAND [ARGUMENT...]
set -uo pipefail
wine_prefix=$(realpath -m "${1:?usage: $0 PREFIX COMMAND [ARGUMENT...]}")
shift
source "$(dirname "$0")/wine-env.sh"

end_wine() { "$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null; }
trap end_wine EXIT
wine_prefix_ready || exit
"$wineserver" -p
export VESMORA_WINE_SESSION=$WINEPREFIX  # tests started from here use this server
# Wine's own services start with the first program and keep what it inherited: started here, they
# hold no pipe of a test open, whose reader would otherwise wait for them to end.
wine wineboot </dev/null >/dev/null 2>&1
"$@"

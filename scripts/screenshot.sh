#!/usr/bin/env bash
# Takes a PNG of vesmora's main window as it first shows: screenshot.sh PROGRAM OUT.png
set -euo pipefail
program=$1 out=$2
"$program" & pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  id=$(xdotool search --onlyvisible --name '^vesmora$' 2>/dev/null | head -n 1) && [ -n "$id" ] && break
  sleep 0.1
done
sleep 0.5
import -window "$id" "$out"
echo "wrote $out"

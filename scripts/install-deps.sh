#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing vesmora need;
# does nothing when they are all there already.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  tk-dev tcl-dev libx11-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick openbox
  fonts-wqy-microhei
  python3 locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

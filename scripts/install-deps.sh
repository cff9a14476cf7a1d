#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing vesmora need;
# does nothing when they are all there already.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  tk-dev tcl-dev libx11-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool xclip x11-utils x11-xserver-utils imagemagick openbox
  fonts-wqy-microhei
  python3 locales
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 wine
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the locale: zh_CN.UTF-8 gives 936, as on a Chinese Windows.
locale -a | grep -qx zh_CN.utf8 || "${sudo[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8

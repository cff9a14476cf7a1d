# Sourced: the environment every Wine run of vesmora's Windows side shares. Needs wine_prefix set.
# A private prefix (never the user's ~/.wine), no debug chatter, and a Chinese locale so that Wine's
# ANSI code page is 936, as on a Chinese Windows. Mono and Gecko are not wanted: their installers would
# stop the boot with a prompt; nor is the debugger, which would hold a crashed program's pipes open.
export WINEPREFIX=$wine_prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEARCH=win64
# Debian keeps the server out of PATH.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Creates the prefix when it is not there yet, and waits until Wine has finished setting it up:
# a program started while the boot still runs can fail to load the display driver.
wine_prefix_ready() {
  if [[ ! -f $WINEPREFIX/.booted ]]; then
    mkdir -p "$WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1
    "$wineserver" -w
    touch "$WINEPREFIX/.booted"
  fi
}

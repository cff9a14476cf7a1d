#!/usr/bin/env bash
# Builds what the Windows program links against, once, into DIR: Tcl/Tk 8.6 from Debian's own source
# packages and GoogleTest from Debian's googletest sources, both with the MinGW-w64 toolchain.
# Usage: scripts/windows/build-deps.sh DIR
# A finished part leaves a stamp in DIR and is not built again, so a repeat run takes no time.
set -euo pipefail

dir=$(realpath -m "${1:?usage: $0 DIR}")
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/../../cmake/mingw-w64-x86_64.cmake
host=x86_64-w64-mingw32
jobs=$(nproc)
mkdir -p "$dir"
log=$dir/build.log

# Runs a step with its chatter in the log; shows the log's end when the step fails.
quietly() {
  "$@" >>"$log" 2>&1 || { echo "$0: failed: $*" >&2; tail -n 40 "$log" >&2; exit 1; }
}

# apt with a configuration of its own: a sources list holding only a deb-src line, and lists and state
# in DIR, so the machine's sources and package lists stay as they are.
private_apt() {
  local apt=$dir/apt
  apt-get -q -o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts=/nonexistent \
    -o Dir::State="$apt/state" -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" \
    -o Dir::State::status=/var/lib/dpkg/status -o APT::Sandbox::User=root "$@"
}

# The archive this machine installs its packages from, for its own release: read from apt's policy, so no
# mirror is written down here.
archive_for_release() {
  local release
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt-cache policy | awk -v want="$release/main" '$3 == want && $2 ~ /^[a-z]+:\/\// { print $2, $3; exit }' |
    sed 's|/main$||'
}

fetch_sources() {
  local apt=$dir/apt url release
  [[ -f $dir/src/.fetched ]] && return
  read -r url release < <(archive_for_release) || true
  [[ -n ${url:-} ]] || { echo "$0: found no archive for this release in apt's policy" >&2; exit 1; }
  mkdir -p "$apt/lists/partial" "$apt/state" "$apt/cache/archives/partial" "$dir/src"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $url $release main" >"$apt/sources.list"
  quietly private_apt update
  (cd "$dir/src" && quietly private_apt source --download-only tcl8.6 tk8.6)
  touch "$dir/src/.fetched"
}

# Unpacks the upstream tarball of a source package (the Debian patches are for the Unix build).
unpack() {
  local package=$1 tarball
  tarball=$(ls "$dir"/src/"${package}"_*.orig.tar.gz | head -n1)
  rm -rf "$dir/src/$package"
  mkdir -p "$dir/src/$package"
  tar -xzf "$tarball" -C "$dir/src/$package" --strip-components=1
}

# Tcl and Tk as DLLs (tcl86.dll, tk86.dll), their scripts under PREFIX/lib: win/configure's own way,
# which keeps Tk's resources in tk86.dll and lets the bare Tk benchmark link the very same build.
build_tcltk() {
  local prefix=$dir/tcltk
  [[ -f $prefix/.built ]] && return
  fetch_sources
  unpack tcl8.6
  unpack tk8.6
  mkdir -p "$dir/src/tcl-build" "$dir/src/tk-build"
  (cd "$dir/src/tcl-build" &&
    quietly "$dir/src/tcl8.6/win/configure" --host=$host --prefix="$prefix" --enable-threads --enable-64bit &&
    quietly make -j "$jobs" && quietly make install)
  (cd "$dir/src/tk-build" &&
    quietly "$dir/src/tk8.6/win/configure" --host=$host --prefix="$prefix" --enable-threads --enable-64bit \
      --with-tcl="$dir/src/tcl-build" &&
    quietly make -j "$jobs" && quietly make install)
  touch "$prefix/.built"
}

build_googletest() {
  local prefix=$dir/googletest
  [[ -f $prefix/.built ]] && return
  quietly cmake -S /usr/src/googletest -B "$dir/src/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  quietly cmake --build "$dir/src/googletest-build" -j "$jobs"
  quietly cmake --install "$dir/src/googletest-build"
  touch "$prefix/.built"
}

build_tcltk
build_googletest

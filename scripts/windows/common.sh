#!/usr/bin/env bash
# What the Windows scripts share: the toolchain, the cache folder, the
# packages of the cross build and of Wine. Sourced, never run.

ZOLVAR_WINDOWS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
ZOLVAR_WINDOWS_TOOLCHAIN="$ZOLVAR_WINDOWS_ROOT/cmake/toolchains/mingw-w64-x86_64.cmake"
# Built libraries (Qt, giflib) are kept per user, outside the work tree, so
# that a clean clone or `rm -rf build` keeps them.
ZOLVAR_WINDOWS_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/zolvar-windows"

ZOLVAR_WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    cmake ninja-build dpkg-dev qt6-base-dev-tools libgtest-dev
    # The installer, made by CPack's NSIS generator.
    nsis
    # The tests run the cross-built programs under Wine on Xvfb.
    wine wine64 xvfb xauth openbox xdotool x11-utils imagemagick zip xterm
    # What a field shows, read from the clipboard that Wine shares with X11.
    xclip python3-pytest
)

_zolvar_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "error: not root and no sudo to run: $*" >&2
        return 1
    fi
}

zolvar_windows_packages() {
    local pkg missing=()
    for pkg in "${ZOLVAR_WINDOWS_PACKAGES[@]}"; do
        [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null)" = "ii " ] ||
            missing+=("$pkg")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}" >&2
    _zolvar_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
    _zolvar_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# The version of package $1: the installed one, else the one apt would
# install. Keys built from it are the same before and after the install.
zolvar_package_version() {
    local version
    version="$(dpkg-query -W -f='${db:Status-Abbrev}|${Version}' "$1" 2>/dev/null)"
    if [ "${version%%|*}" = "ii " ]; then
        echo "${version#*|}"
        return 0
    fi
    apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p'
}

# Makes `apt-get source $1` possible: a deb-src entry beside each deb entry
# of Debian's own sources file, as a fresh Debian 12 lacks them.
zolvar_ensure_deb_src() {
    if [ -n "$(apt-cache showsrc "$1" 2>/dev/null)" ]; then
        return 0
    fi
    local list=/etc/apt/sources.list.d/zolvar-deb-src.sources
    echo "Adding Debian's source entries ($list)" >&2
    local from=/etc/apt/sources.list.d/debian.sources
    if [ -f "$from" ]; then
        sed -n 's/^Types: *deb$/Types: deb-src/; p' "$from" | _zolvar_root tee "$list" >/dev/null
    else
        grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' |
            _zolvar_root tee "${list%.sources}.list" >/dev/null
    fi
    _zolvar_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
}

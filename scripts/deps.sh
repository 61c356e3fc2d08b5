#!/usr/bin/env bash
# Installs the Debian packages Zolvar needs to build, run and test, but only
# those that are missing: a machine that has them all never calls apt.
# Source it and call zolvar_ensure_packages, or run it directly.

ZOLVAR_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev libgif-dev libgl-dev
    xvfb xauth openbox xdotool x11-utils imagemagick
    fonts-liberation2 fonts-dejavu-core
    faketime gifsicle python3
    # The fuzzers that scripts/test.sh builds on CI need clang's libFuzzer.
    clang libclang-rt-14-dev
    # The screen-reader end-to-end test reads the tree over AT-SPI from the
    # system's Python, on a private session bus.
    at-spi2-core dbus python3-pyatspi python3-gi
)

zolvar_missing_packages() {
    local pkg
    for pkg in "${ZOLVAR_PACKAGES[@]}"; do
        if [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null)" != "ii " ]; then
            printf '%s\n' "$pkg"
        fi
    done
}

zolvar_ensure_packages() {
    local missing
    mapfile -t missing < <(zolvar_missing_packages)
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: not root and no sudo; please install: ${missing[*]}" >&2
            return 1
        fi
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    zolvar_ensure_packages
fi

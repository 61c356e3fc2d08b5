#!/usr/bin/env bash
# Installs the Debian packages Zolvar needs, but only those that are missing:
# a machine that has them all never calls apt. Two lists: running (build the
# program and start it) and testing (everything the tests and CI add).
# Source it and call `zolvar_ensure_packages run` or `zolvar_ensure_packages`
# (run and test), or run it directly: `bash scripts/deps.sh [run]`.

# Building and running: the compiler, Qt and giflib.
ZOLVAR_RUN_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libgif-dev
    # X11 through xcb (the secondary windows' title bars, an empty title, the
    # display probe) and the session manager's protocol.
    libxcb1-dev libsm-dev libice-dev
    # Qt's own texts in English and French; the fonts the windows are laid
    # out for.
    qt6-translations-l10n fonts-liberation2 fonts-dejavu-core
    # The translations: lrelease at build time, lupdate for scripts/translations.sh.
    qt6-tools-dev qt6-l10n-tools
    # Wayland-only sessions run on Qt's Wayland platform.
    qt6-wayland
    # cpack's Debian package asks `file` what the installed files are.
    file
)

# Testing and CI; append what a new test needs to a group of its own.
ZOLVAR_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev python3
    # The end-to-end tests (tests/e2e) run on pytest, in the system's Python.
    python3-pytest
    xvfb xauth openbox xdotool x11-utils imagemagick
    faketime gifsicle
    # The ordinary users the permission tests make (useradd) and run as;
    # setfacl for the access lists they give another user.
    passwd util-linux acl
    # The fuzzers that scripts/test.sh builds on CI need clang's libFuzzer.
    clang libclang-rt-14-dev
    # The Debian package and its checks (dpkg-shlibdeps, lintian, the
    # desktop entry and AppStream validators).
    dpkg-dev lintian desktop-file-utils appstream
    # A Wayland-only session for the end-to-end display test.
    weston
    # xsm, the session manager the end-to-end tests run, with its iceauth,
    # and xrandr to split the screen into monitors.
    x11-session-utils x11-xserver-utils
    # Closing windows through the window manager (two copies at once).
    wmctrl
    # A date pasted from the clipboard (the locales end-to-end test).
    xclip
    # The bench preset: the X DAMAGE probe (bench/frame_probe.c), and
    # callgrind for the instructions to the first frame.
    libxdamage-dev valgrind
    # The formatting check of scripts/test.sh (scripts/format.sh).
    clang-format
    # The window-manager matrix of the end-to-end tests (tests/e2e), each
    # manager on its own Xvfb: xfwm4 reads its settings over D-Bus (xfconf),
    # KWin draws its title bars with Breeze; fluxbox for the dialogs alone.
    xfwm4 xfconf metacity kwin-x11 kwin-style-breeze fluxbox
    # An xterm that the topmost check puts over the main window and activates.
    xterm
    # The screen-reader end-to-end test reads the tree over AT-SPI from the
    # system's Python, on a private session bus.
    at-spi2-core dbus python3-pyatspi python3-gi
    # The fonts end-to-end test asks fontconfig's tools what its private
    # configuration shows.
    fontconfig
    # The faces GNOME and Plasma desktops bring, which the font and
    # screen-reader tests measure texts with (tests/support/FontFaces.h);
    # Noto Sans then becomes fontconfig's sans-serif, as on those desktops.
    fonts-noto-core fonts-cantarell
    # What a blind user hears (tests/e2e/test_orca_speech.py): Orca itself,
    # speaking through speech-dispatcher and espeak-ng (into ALSA's null
    # device, which libasound2-data defines; python3-speechd comes with
    # Orca), and the gsettings keys that turn a desktop's accessibility on,
    # set with gsettings and kept by dconf.
    orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
    dconf-gsettings-backend gsettings-desktop-schemas libglib2.0-bin
    # ... in the French locale of a French desktop, which locale-gen makes
    # from the locales package (see zolvar_ensure_locale).
    locales
)

# The locales the screen-reader test runs in, as a French desktop and an
# English one do.
ZOLVAR_TEST_LOCALES=("fr_FR.UTF-8" "en_US.UTF-8")

ZOLVAR_PACKAGES=("${ZOLVAR_RUN_PACKAGES[@]}" "${ZOLVAR_TEST_PACKAGES[@]}")

# The missing packages of the list named by $1: "run", or anything else for
# running and testing.
zolvar_missing_packages() {
    local pkg list=("${ZOLVAR_PACKAGES[@]}")
    [ "${1:-}" = "run" ] && list=("${ZOLVAR_RUN_PACKAGES[@]}")
    for pkg in "${list[@]}"; do
        if [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null)" != "ii " ]; then
            printf '%s\n' "$pkg"
        fi
    done
}

# Whether the locale named $1 (e.g. fr_FR.UTF-8) has been generated.
zolvar_has_locale() {
    local wanted
    wanted="$(printf '%s' "$1" | tr 'A-Z' 'a-z' | sed 's/utf-8$/utf8/')"
    locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx -- "$wanted"
}

# Generates each of $ZOLVAR_TEST_LOCALES as a fresh Debian 12 does: its
# line in /etc/locale.gen uncommented (or added), then locale-gen, which
# keeps the locales already made.
zolvar_ensure_locale() {
    local locale missing=()
    for locale in "${ZOLVAR_TEST_LOCALES[@]}"; do
        zolvar_has_locale "$locale" || missing+=("$locale")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Generating the locales ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: not root and no sudo; please generate ${missing[*]}" >&2
            return 1
        fi
    fi
    for locale in "${missing[@]}"; do
        local line="$locale UTF-8"
        if grep -q "^# *$line\$" /etc/locale.gen 2>/dev/null; then
            "${sudo[@]}" sed -i "s/^# *$line\$/$line/" /etc/locale.gen || return 1
        elif ! grep -q "^$line\$" /etc/locale.gen 2>/dev/null; then
            echo "$line" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null || return 1
        fi
    done
    "${sudo[@]}" locale-gen --keep-existing || return 1
    for locale in "${missing[@]}"; do
        zolvar_has_locale "$locale" || return 1
    done
}

# Installs what `zolvar_missing_packages $1` lists, and for the tests their
# locale.
zolvar_ensure_packages() {
    local missing
    mapfile -t missing < <(zolvar_missing_packages "${1:-}")
    if [ "${#missing[@]}" -eq 0 ]; then
        [ "${1:-}" = "run" ] || zolvar_ensure_locale || return 1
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
    [ "${1:-}" = "run" ] || zolvar_ensure_locale
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    zolvar_ensure_packages "${1:-}"
fi

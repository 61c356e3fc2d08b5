#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once, from Debian's source package of the Qt
# installed here, trimmed to what Zolvar uses, and keeps it in a cache folder
# whose name is the key: Debian's version, the configure line and the
# compiler. While the key holds, a second run only prints the folder.
#
#   bash scripts/windows/qt.sh            build if missing, print the prefix
#   bash scripts/windows/qt.sh --prefix   print the prefix, build nothing
#                                         (exit 1 when it is not built yet)
#
# About 30 minutes on a 2-core machine (25 to 31 measured, other builds running).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"

# What Zolvar needs of Qt: Core, Gui, Widgets, Test (the unit tests), the
# windows platform plugin and the windowsvista style, every third-party
# library bundled. OpenGL goes through its input (the feature switches alone
# fail a configure test); Debian's tarball has no wintab, hence no tablet
# events; no Direct2D plugin, and then no DirectWrite font database either
# (Qt 6.4 builds that only with Direct2D, yet its windows plugin asks for
# it): fonts come through GDI.
qt_configure=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DINPUT_opengl=no
    -DFEATURE_dbus=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
    # Size (bench/RESULTS.md has each part's share): Qt compiled for size,
    # each function in its own section so that Zolvar's link drops what it
    # never calls. Zolvar draws its worm with giflib and its icon from its
    # own pixels: no GIF, ICO or QMovie. None of what it never uses: style
    # sheets, Markdown, ODF or PDF, MIME types, the undo stack, the graphics
    # view, the file system model, proxy models, and the dialogs and
    # widgets it never shows. What stays that Zolvar does not use: what the
    # windowsvista style names (QInputDialog, QTableView, QTreeView,
    # QTabWidget and what they are made of); QMainWindow and QToolBar,
    # without which Qt 6.4's Widgets does not build; FreeType, without which
    # Qt builds no offscreen platform (the unit tests'); PCRE2, which Qt
    # 6.4's configure requires; double-conversion (and through it
    # libstdc++'s locales), Qt 6.4's only way to read numbers with MinGW.
    -DFEATURE_optimize_size=ON
    -DFEATURE_gc_binaries=ON
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
    -DFEATURE_movie=OFF
    -DFEATURE_style_stylesheet=OFF
    -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_textodfwriter=OFF
    -DFEATURE_pdf=OFF
    -DFEATURE_undocommand=OFF
    -DFEATURE_undostack=OFF
    -DFEATURE_undogroup=OFF
    -DFEATURE_undoview=OFF
    -DFEATURE_calendarwidget=OFF
    -DFEATURE_datetimeedit=OFF
    -DFEATURE_mdiarea=OFF
    -DFEATURE_wizard=OFF
    -DFEATURE_colordialog=OFF
    -DFEATURE_fontdialog=OFF
    -DFEATURE_filedialog=OFF
    -DFEATURE_fscompleter=OFF
    -DFEATURE_splashscreen=OFF
    -DFEATURE_lcdnumber=OFF
    -DFEATURE_dial=OFF
    -DFEATURE_keysequenceedit=OFF
    -DFEATURE_errormessage=OFF
    -DFEATURE_syntaxhighlighter=OFF
    -DFEATURE_mimetype=OFF
    -DFEATURE_graphicsview=OFF
    -DFEATURE_filesystemmodel=OFF
    -DFEATURE_identityproxymodel=OFF
    -DFEATURE_transposeproxymodel=OFF
    -DFEATURE_concatenatetablesproxymodel=OFF
    -DFEATURE_completer=OFF
    -DFEATURE_columnview=OFF
    -DFEATURE_listwidget=OFF
    -DFEATURE_statusbar=OFF
    -DFEATURE_splitter=OFF
    -DFEATURE_toolbox=OFF
    -DFEATURE_scroller=OFF
    -DFEATURE_systemtrayicon=OFF
)

# A build installs the cross compiler first; the key names the compiler by
# its package's version, which is known before it is installed, so that
# `--prefix` on a fresh machine and the build agree on the folder.
[ "${1:-}" = "--prefix" ] || zolvar_windows_packages
debian_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
upstream_version="${debian_version%%+*}"
compiler="g++-mingw-w64-x86-64-posix $(zolvar_package_version g++-mingw-w64-x86-64-posix)"
key_text="qt6-base ${debian_version}
${compiler}
$(cat "$ZOLVAR_WINDOWS_TOOLCHAIN")
${qt_configure[*]}"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-12)"
prefix="$ZOLVAR_WINDOWS_CACHE/qt-${upstream_version}-${key}"

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
if [ "${1:-}" = "--prefix" ]; then
    echo "$prefix"
    exit 1
fi

work="$ZOLVAR_WINDOWS_CACHE/work-qt-${key}"
rm -rf "$work" "$prefix"
mkdir -p "$work"
log() { printf '[qt for windows] %s\n' "$*" >&2; }

log "fetching Debian's source of qt6-base ${debian_version}"
zolvar_ensure_deb_src qt6-base
(cd "$work" && apt-get source -q --download-only "qt6-base=${debian_version}" >&2)
# Unpacked with Debian's patches applied (its security fixes among them).
dpkg-source -x "$(ls "$work"/qt6-base_*.dsc | head -n1)" "$work/src" >&2

log "configuring (key ${key})"
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ZOLVAR_WINDOWS_TOOLCHAIN" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    "${qt_configure[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    exit 1
}

log "building: about 1000 steps, some 30 minutes on two cores"
# One line a minute, so that a long build shows it is alive.
cmake --build "$work/build" >"$work/build.log" 2>&1 &
builder=$!
while kill -0 "$builder" 2>/dev/null; do
    sleep 60
    kill -0 "$builder" 2>/dev/null || break
    log "$(grep -o '^\[[0-9]*/[0-9]*\]' "$work/build.log" | tail -n1)"
done
if ! wait "$builder"; then
    grep -m5 -B2 -A8 'error' "$work/build.log" >&2 || tail -n 40 "$work/build.log" >&2
    exit 1
fi

log "installing into $prefix"
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
    tail -n 20 "$work/install.log" >&2
    exit 1
}
printf '%s\n' "$key_text" >"$prefix/.complete"
rm -rf "$work"
echo "$prefix"

#!/usr/bin/env bash
# Builds zolvar.exe for 64-bit Windows and runs its tests under Wine: the
# unit tests, then the program end to end on Xvfb; packs the zip and the
# installer, and tests the installer under Wine.
#
#   bash scripts/windows/build.sh          builds Qt first if it is not cached
#                                          (about 30 minutes on two cores)
#   bash scripts/windows/build.sh --cached fails at once without the cache
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"
cd "$ZOLVAR_WINDOWS_ROOT"

zolvar_windows_packages
if [ "${1:-}" = "--cached" ]; then
    qt="$(bash "$here/qt.sh" --prefix)"
else
    qt="$(bash "$here/qt.sh")"
fi
giflib="$(bash "$here/giflib.sh")"
export ZOLVAR_WINDOWS_PREFIXES="$qt;$giflib"

# Wine: a prefix of our own, quiet, and no offer to install Mono or Gecko.
export WINEPREFIX="$ZOLVAR_WINDOWS_CACHE/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "[windows] making the Wine prefix $WINEPREFIX" >&2
    DISPLAY= wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
fi

# Fresh: a cache naming another Qt (one whose key has changed) would keep it.
cmake --workflow --preset windows --fresh
(cd build/windows && cpack >/dev/null && ls -l ./*.zip ./*-setup.exe)
installer="$(ls build/windows/zolvar-*-setup.exe | head -n1)"
(cd tests/e2e && /usr/bin/python3 -m pytest windows/test_installer.py -p no:cacheprovider -v \
    --zolvar "$ZOLVAR_WINDOWS_ROOT/build/windows/bin/zolvar.exe" \
    --installer "$ZOLVAR_WINDOWS_ROOT/$installer")
wineserver --kill 2>/dev/null || true

#!/usr/bin/env bash
# Takes a picture of zolvar.exe's main window under Wine on a private X
# display (the end-to-end harness) into docs/screenshot-wine.png, or into the
# file named as its argument. Needs build/windows/bin/zolvar.exe
# (scripts/windows/build.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"
cd "$ZOLVAR_WINDOWS_ROOT"
out="${1:-docs/screenshot-wine.png}"
export WINEPREFIX="$ZOLVAR_WINDOWS_CACHE/wineprefix"

PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 - build/windows/bin/zolvar.exe "$out" <<'PY'
import os, sys, time
sys.path.insert(0, "tests/e2e/windows")
from wine_session import WineSession

binary, out = sys.argv[1], os.path.abspath(sys.argv[2])
with WineSession(binary) as session:
    main = session.window("Zolvar !")
    session.wait_above(main)
    # Let the banner scroll in a few characters of the message.
    time.sleep(4)
    session.screenshot(out, main, frame=True)
print(f"wrote {out}")
PY

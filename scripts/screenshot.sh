#!/usr/bin/env bash
# Builds Zolvar and takes a picture of its main window on a private X display
# (Xvfb and openbox, through the end-to-end harness) into docs/screenshot.png,
# or into the file named as its argument (CI checks that it still runs); a
# second argument "en" takes it in English (docs/screenshot-en.png).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zolvar_ensure_packages

if [ ! -f build/default/CMakeCache.txt ]; then
    cmake --preset default
fi
cmake --build --preset default --target zolvar
out="${1:-docs/screenshot.png}"
language="${2:-fr}"
mkdir -p "$(dirname "$out")"

PYTHONDONTWRITEBYTECODE=1 python3 - build/default/bin/zolvar "$out" "$language" <<'PY'
import os, sys, time
sys.path.insert(0, "tests/e2e")
import harness

binary, out, language = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
# The main window's default title in each language.
TITLES = {"fr": ("fr_FR.UTF-8", "Zolvar !"), "en": ("en_US.UTF-8", "Zolvar!")}


class InLanguage(harness.Session):
    def start_app(self):
        self.env["LANG"] = TITLES[language][0]
        return super().start_app()


with InLanguage(binary) as session:
    main = session.window(TITLES[language][1])
    session.wait_above(main)
    # Let the banner scroll in a few characters of the message.
    time.sleep(4)
    session.screenshot(out, main, frame=True)
print(f"wrote {out}")
PY

#!/usr/bin/env bash
# Refreshes translations/*.ts from the program's sources (lupdate), or with
# --check fails when a .ts is stale against the sources or an English text
# is missing. Adding a language: see the README.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lupdate="${LUPDATE:-/usr/lib/qt6/bin/lupdate}"

# The shipped program's sources only: no tests, benches or fuzzers.
sources() {
    cd "$root"
    find app calendar dialogs inifile main_window resources services settings translations \
        widgets x11 -type f \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' | LC_ALL=C sort
}

refresh() { # refresh <ts files...>
    local list
    list="$(mktemp)"
    sources | sed "s|^|$root/|" >"$list"
    # No line numbers: a .ts changes only when a text does.
    "$lupdate" -silent -locations none -no-obsolete -source-language fr -I "$root" "@$list" -ts "$@"
    rm -f "$list"
    # Qt's own texts that the code looks up (QLineEdit::tr("&Paste")) are
    # translated by Qt's translations, not ours.
    python3 - "$@" <<'PY'
import re
import sys
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        text = f.read()
    kept = re.sub(r"<context>\s*<name>Q[A-Z]\w*</name>.*?</context>\n", "", text, flags=re.S)
    if kept != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(kept)
PY
}

if [[ "${1:-}" != "--check" ]]; then
    refresh "$root"/translations/zolvar_*.ts
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$root"/translations/zolvar_*.ts; do
    cp "$ts" "$work/"
    refresh "$work/$(basename "$ts")"
    if ! cmp -s "$ts" "$work/$(basename "$ts")"; then
        echo "$(basename "$ts") is stale against the sources: run scripts/translations.sh" >&2
        diff -u "$ts" "$work/$(basename "$ts")" >&2 || true
        status=1
    fi
done
# Every text has its English translation (French translates only the plural forms).
python3 - "$root/translations/zolvar_en.ts" <<'PY' || status=1
import sys
import xml.etree.ElementTree as ET
missing = []
for message in ET.parse(sys.argv[1]).iter("message"):
    translation = message.find("translation")
    forms = translation.findall("numerusform")
    texts = [f.text for f in forms] if message.get("numerus") == "yes" else [translation.text]
    if translation.get("type") in ("unfinished", "vanished", "obsolete") or not all(texts):
        missing.append(message.findtext("source"))
for source in missing:
    print(f"zolvar_en.ts: no English for {source!r}", file=sys.stderr)
sys.exit(1 if missing else 0)
PY
exit $status

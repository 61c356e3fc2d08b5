#!/usr/bin/env bash
# Builds Zolvar and runs every test, the end-to-end ones included (they start
# their own Xvfb and openbox). Exits non-zero on any failure.
#
# The builds and the test settings live in CMakePresets.json; this script
# only chains them: the formatting check, the `ci` workflow (warnings as
# errors), the screenshot, then with CI=true (or ZOLVAR_ASAN=1) the
# `ci-asan` workflow, with CI=true (or ZOLVAR_FUZZ=1) the `fuzz` one, and
# the `windows` one (scripts/windows/build.sh) when Qt for Windows is cached.
# A developer runs the same steps by hand, e.g.
#   cmake --workflow --preset ci        ctest --preset quick (no long tests)
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zolvar_ensure_packages || exit 1

asan="${ZOLVAR_ASAN:-0}"
fuzz="${ZOLVAR_FUZZ:-0}"
if [ "${CI:-}" = "true" ]; then
    asan=1
    fuzz=1
fi

failed=()
step() {
    local name="$1"
    shift
    echo "=== ${name} ==="
    "$@" || failed+=("$name")
}

step format bash scripts/format.sh --check
step ci cmake --workflow --preset ci
# The README's picture can still be retaken.
step screenshot bash scripts/screenshot.sh build/default/screenshot-check.png

if [ "$asan" = "1" ]; then
    # The end-to-end tests run the program as a child whose exit status
    # nobody reads, so its sanitizer reports are looked for in their folder.
    reports=build/asan/sanitizer-reports
    rm -rf "$reports"
    step ci-asan cmake --workflow --preset ci-asan
    if [ -n "$(ls -A "$reports" 2>/dev/null)" ]; then
        for report in "$reports"/*; do
            echo "--- ${report##*/} ---" >&2
            head -n 60 "$report" >&2
        done
        failed+=("sanitizer reports in ${reports}")
    fi
fi

# Each fuzzer for a minute from its seed corpus (clang's libFuzzer).
[ "$fuzz" = "1" ] && step fuzz cmake --workflow --preset fuzz

# zolvar.exe, cross-built and tested under Wine, whenever Qt for Windows is
# in its cache: building that takes some 30 minutes on two cores, which
# would take a fresh machine's run past its hour. Without it the leg says so
# and why, and runs nothing.
if windows_qt="$(bash scripts/windows/qt.sh --prefix 2>/dev/null)"; then
    step windows bash scripts/windows/build.sh --cached
else
    echo "=== windows: SKIPPED: no Qt for Windows in ${windows_qt:-its cache}; build it once with" \
        "bash scripts/windows/qt.sh (about 30 minutes on two cores) ==="
fi

if [ "${#failed[@]}" -gt 0 ]; then
    printf 'FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "every step passed"

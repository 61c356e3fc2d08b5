#!/usr/bin/env bash
# Builds Zolvar and runs every test, the end-to-end ones included (they start
# their own Xvfb and openbox). Exits non-zero on any failure.
#
# With CI=true (or ZOLVAR_ASAN=1) the tests also run under the asan preset
# (address and undefined-behaviour sanitizers); with CI=true warnings are
# errors.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zolvar_ensure_packages || exit 1

werror=OFF
asan="${ZOLVAR_ASAN:-0}"
if [ "${CI:-}" = "true" ]; then
    werror=ON
    asan=1
fi
presets=(default)
[ "$asan" = "1" ] && presets+=(asan)

jobs="$(nproc 2>/dev/null || echo 2)"
summaries=()
failed=0

for preset in "${presets[@]}"; do
    echo "=== ${preset}: configure and build ==="
    if ! cmake --preset "$preset" -DZOLVAR_WERROR="$werror" >/dev/null ||
        ! cmake --build --preset "$preset"; then
        echo "error: the ${preset} build failed" >&2
        exit 1
    fi

    echo "=== ${preset}: tests ==="
    log="build/${preset}/ctest-summary.log"
    if [ "$preset" = "asan" ]; then
        # Leak checks on, with a list of the system libraries' own leaks.
        export ASAN_OPTIONS="detect_leaks=${ZOLVAR_DETECT_LEAKS:-1}:abort_on_error=0"
        export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    fi
    ctest --test-dir "build/${preset}" -j"$jobs" --output-on-failure 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    [ "$status" -eq 0 ] || failed=1
    summary="$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)"
    summaries+=("[${preset}] ${summary:-ctest exited with status ${status} and no summary}")
    unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
done

if [ "${#summaries[@]}" -gt 1 ]; then
    echo
    echo "=== summary ==="
    printf '%s\n' "${summaries[@]}"
fi
exit "$failed"

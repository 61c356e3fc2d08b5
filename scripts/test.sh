#!/usr/bin/env bash
# Builds Zolvar and runs every test, the end-to-end ones included (they start
# their own Xvfb and openbox). Exits non-zero on any failure.
#
# First it checks that every C++ file follows .clang-format
# (scripts/format.sh --check; scripts/format.sh fixes them).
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

# Every C++ file as .clang-format writes it; a difference fails the run but
# the builds and tests still go on.
echo "=== format ==="
if bash scripts/format.sh --check; then
    summaries+=("[format] every C++ file follows .clang-format")
else
    summaries+=("[format] FAILED: scripts/format.sh rewrites the files listed above")
    failed=1
fi

for preset in "${presets[@]}"; do
    echo "=== ${preset}: configure and build ==="
    if ! cmake --preset "$preset" -DZOLVAR_WERROR="$werror" >/dev/null ||
        ! cmake --build --preset "$preset"; then
        echo "error: the ${preset} build failed" >&2
        exit 1
    fi

    echo "=== ${preset}: tests ==="
    log="build/${preset}/ctest-summary.log"
    reports="$PWD/build/${preset}/sanitizer-reports"
    if [ "$preset" = "asan" ]; then
        # Leak checks on, with a list of the system libraries' own leaks.
        # Every report also goes to a file: the end-to-end tests run the
        # program as a child whose exit status nobody looks at, so a report
        # from it would otherwise pass unnoticed. The rollover test preloads
        # libfaketime ahead of the ASan runtime, which ASan would refuse.
        rm -rf "$reports"
        mkdir -p "$reports"
        export ASAN_OPTIONS="detect_leaks=${ZOLVAR_DETECT_LEAKS:-1}:abort_on_error=0:verify_asan_link_order=0:log_path=${reports}/asan"
        export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=${reports}/ubsan"
    fi
    ctest --test-dir "build/${preset}" -j"$jobs" --output-on-failure 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    [ "$status" -eq 0 ] || failed=1
    if [ "$preset" = "asan" ] && [ -n "$(ls -A "$reports" 2>/dev/null)" ]; then
        echo "error: sanitizer reports (in ${reports}):" >&2
        for report in "$reports"/*; do
            echo "--- ${report##*/} ---" >&2
            head -n 60 "$report" >&2
        done
        failed=1
        status="sanitizer reports"
    fi
    if [ "$preset" = "default" ]; then
        # The README's picture can still be retaken.
        shot="build/default/screenshot-check.png"
        rm -f "$shot"
        if bash scripts/screenshot.sh "$shot" >"build/default/screenshot-check.log" 2>&1 &&
            [ "$(identify -format '%m' "$shot" 2>/dev/null)" = "PNG" ]; then
            summaries+=("[screenshot] scripts/screenshot.sh ran")
        else
            tail -n 30 "build/default/screenshot-check.log" >&2
            summaries+=("[screenshot] FAILED, see build/default/screenshot-check.log")
            failed=1
        fi
    fi
    summary="$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)"
    summaries+=("[${preset}] ${summary:-ctest exited with status ${status} and no summary}")
    unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
done

# Fuzzers: each for a minute from its committed seed corpus, on CI or with
# ZOLVAR_FUZZ=1. They need clang (and libclang-rt-14-dev), in a build folder
# of their own. New inputs go to a scratch folder, never into the corpus.
fuzz="${ZOLVAR_FUZZ:-0}"
[ "${CI:-}" = "true" ] && fuzz=1
if [ "$fuzz" = "1" ]; then
    echo "=== fuzz: configure and build (clang) ==="
    if ! command -v clang++ >/dev/null; then
        echo "error: the fuzzers need clang and libclang-rt-14-dev" >&2
        failed=1
        summaries+=("[fuzz] not run: no clang")
    elif ! cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVAR_FUZZ=ON -DZOLVAR_BUILD_TESTS=OFF \
        -DZOLVAR_WERROR="$werror" >/dev/null ||
        ! cmake --build build/fuzz --target ini_fuzzer dates_fuzzer; then
        echo "error: the fuzz build failed" >&2
        exit 1
    else
        seconds="${ZOLVAR_FUZZ_SECONDS:-60}"
        for target in ini dates; do
            echo "=== fuzz: ${target} for ${seconds} s ==="
            scratch="build/fuzz/${target}-scratch"
            rm -rf "$scratch" && mkdir -p "$scratch"
            if (cd build/fuzz && "./fuzz/${target}/${target}_fuzzer" \
                -max_total_time="$seconds" -print_final_stats=1 \
                "${target}-scratch" "../../fuzz/${target}/corpus") \
                >"build/fuzz/${target}.log" 2>&1; then
                summaries+=("[fuzz] ${target}: $(grep -E '^#[0-9]+' "build/fuzz/${target}.log" | tail -n 1)")
            else
                tail -n 60 "build/fuzz/${target}.log" >&2
                summaries+=("[fuzz] ${target}: FAILED, see build/fuzz/${target}.log")
                failed=1
            fi
        done
    fi
fi

if [ "${#summaries[@]}" -gt 1 ]; then
    echo
    echo "=== summary ==="
    printf '%s\n' "${summaries[@]}"
fi
# One plain closing line over every ctest run: passed and failed tests.
passed=0
failing=0
for preset in "${presets[@]}"; do
    line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' \
        "build/${preset}/ctest-summary.log" 2>/dev/null | tail -n 1)"
    if [ -z "$line" ]; then
        failing=$((failing + 1))
        continue
    fi
    total="$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")"
    bad="$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")"
    passed=$((passed + total - bad))
    failing=$((failing + bad))
done
[ "$failed" -eq 0 ] || [ "$failing" -gt 0 ] || failing=1
echo "tests: ${passed} passed, ${failing} failed"
exit "$failed"

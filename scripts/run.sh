#!/usr/bin/env bash
# Builds Zolvar (the run preset: no tests, no benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zolvar_ensure_packages run

if [ ! -f build/run/CMakeCache.txt ]; then
    cmake --preset run
fi
cmake --build --preset run --target zolvar

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Zolvar is built (build/run/bin/zolvar) but there is no display to show it on:" >&2
    echo "DISPLAY is not set. Run this command from a graphical session." >&2
    exit 1
fi
exec build/run/bin/zolvar

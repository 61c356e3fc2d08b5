#!/usr/bin/env bash
# Builds Zolvar (default preset) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zolvar_ensure_packages

if [ ! -f build/default/CMakeCache.txt ]; then
    cmake --preset default
fi
cmake --build --preset default --target zolvar

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Zolvar is built (build/default/bin/zolvar) but there is no display to show it on:" >&2
    echo "DISPLAY is not set. Run this command from a graphical session." >&2
    exit 1
fi
exec build/default/bin/zolvar

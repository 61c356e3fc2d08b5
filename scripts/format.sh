#!/usr/bin/env bash
# Formats every C++ source with the repository's .clang-format; with --check
# changes nothing, lists the files that differ and exits non-zero if any do.
#   scripts/format.sh --check    what scripts/test.sh (and so CI) runs
#   scripts/format.sh            rewrites the files that differ
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
--check) check=1 ;;
"") ;;
*)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac

if ! command -v clang-format >/dev/null; then
    echo "error: clang-format is missing (Debian package clang-format)" >&2
    exit 1
fi

# The tracked sources in a checkout, else every source outside build/.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' listed < <(git ls-files -z -- '*.cpp' '*.h')
else
    mapfile -d '' listed < <(find . -path ./build -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
for file in "${listed[@]}"; do
    [ -f "$file" ] && files+=("$file")
done

differing=()
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || differing+=("$file")
done

if [ "${#differing[@]}" -eq 0 ]; then
    echo "format: all ${#files[@]} C++ files follow .clang-format"
    exit 0
fi
if [ "$check" = "1" ]; then
    echo "format: ${#differing[@]} of ${#files[@]} C++ files differ from .clang-format" \
        "(scripts/format.sh rewrites them):" >&2
    printf '  %s\n' "${differing[@]}" >&2
    exit 1
fi
clang-format -i "${differing[@]}"
echo "format: rewrote ${#differing[@]} files: ${differing[*]}"

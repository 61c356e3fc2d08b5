#!/usr/bin/env bash
# Builds giflib for 64-bit Windows from Debian's source package of the giflib
# installed here (no MinGW package exists), as a static library in the same
# cache as Qt, keyed by Debian's version and the compiler. Prints the prefix.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"

debian_version="$(dpkg-query -W -f='${Version}' libgif-dev)"
cc=x86_64-w64-mingw32-gcc-posix
key="$(printf '%s\n%s\n%s' "$debian_version" "$($cc --version | head -n1)" \
    "$(sha256sum "$0" | cut -c1-64)" | sha256sum | cut -c1-12)"
prefix="$ZOLVAR_WINDOWS_CACHE/giflib-${debian_version%%-*}-${key}"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

zolvar_windows_packages
work="$ZOLVAR_WINDOWS_CACHE/work-giflib-${key}"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
echo "[giflib for windows] fetching Debian's source of giflib ${debian_version}" >&2
zolvar_ensure_deb_src giflib
(cd "$work" && apt-get source -q --download-only "giflib=${debian_version}" >&2)
dpkg-source -x "$(ls "$work"/giflib_*.dsc | head -n1)" "$work/src" >&2

# The library's own sources, as its Makefile lists them.
cd "$work/src"
objects=()
for source in dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c \
    openbsd-reallocarray.c quantize.c; do
    $cc -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wall -c "$source" \
        -o "$work/${source%.c}.o"
    objects+=("$work/${source%.c}.o")
done
x86_64-w64-mingw32-gcc-ar-posix rcs "$prefix/lib/libgif.a" "${objects[@]}"
cp gif_lib.h "$prefix/include/"
printf '%s\n' "giflib $debian_version" >"$prefix/.complete"
rm -rf "$work"
echo "$prefix"

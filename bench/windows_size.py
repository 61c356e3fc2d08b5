#!/usr/bin/env python3
"""What zolvar.exe is made of: its stripped size as built and relinked
without the linker's removal of unused sections, and, from the linker's map,
the bytes each library (Qt's modules and plugins, the bundled third-party
libraries, giflib, the compiler's run-time, Zolvar's own) leaves in the file.

    python3 bench/windows_size.py [build/windows]

The relinks run the build's own link line (ninja's) into a temporary
folder; the build itself is left as it is."""

import argparse
import collections
import os
import re
import shlex
import subprocess
import sys
import tempfile

STRIP = "x86_64-w64-mingw32-strip"
# Sections that take no room in the file, or that stripping removes.
NOT_IN_FILE = re.compile(r"^\.(bss|tbss|debug|zdebug|stab)|^COMMON$")
INPUT = re.compile(r"^\s*(\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$")


def link_line(build):
    out = subprocess.run(["ninja", "-C", build, "-t", "commands", "bin/zolvar.exe"],
                         check=True, capture_output=True, text=True).stdout
    line = out.strip().splitlines()[-1]
    # ninja gives ": && <link> && :": the link alone.
    return next(part for part in line.split(" && ") if " -o " in part)


def relink(build, command, output, extra=(), drop=()):
    args = [a for a in shlex.split(command) if a not in drop]
    args[args.index("-o") + 1] = output
    subprocess.run(args + list(extra), check=True, cwd=build)
    stripped = output + ".stripped"
    subprocess.run([STRIP, "-o", stripped, output], check=True)
    return os.path.getsize(stripped)


def library_of(path):
    """The archive (or object) an input section came from, by its name."""
    path = path.strip()
    archive = path.split("(", 1)[0] if "(" in path else path
    name = os.path.basename(archive)
    if "/CMakeFiles/" in archive or name.endswith(".obj") and "zolvar" in archive:
        return "zolvar (objects)"
    return name


def shares(map_path):
    sizes = collections.Counter()
    pending = None
    in_map = False
    with open(map_path, errors="replace") as f:
        for line in f:
            if line.startswith("Linker script and memory map"):
                in_map = True
                continue
            if not in_map:
                continue
            # A long section name stands alone, its numbers on the next line.
            alone = re.match(r"^ (\.\S+|COMMON)\s*$", line)
            if alone:
                pending = alone.group(1)
                continue
            match = INPUT.match(line)
            if match and (match.group(1) or pending) and line.startswith(" "):
                section = match.group(1) or pending
                pending = None
                if section.startswith("*") or NOT_IN_FILE.match(section):
                    continue
                size = int(match.group(2), 16)
                source = match.group(3)
                if size and ("/" in source or source.endswith((".a", ".obj", ".o"))):
                    sizes[library_of(source)] += size
            else:
                pending = None
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build/windows")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    command = link_line(build)
    with tempfile.TemporaryDirectory(prefix="zolvar-size-") as folder:
        exe = os.path.join(folder, "zolvar.exe")
        mapped = relink(build, command, exe, extra=[f"-Wl,-Map={exe}.map"])
        whole = relink(build, command, os.path.join(folder, "whole.exe"),
                       drop=("-Wl,--gc-sections",))
        print(f"zolvar.exe stripped, as built:             {mapped / 1024:9.0f} KiB")
        print(f"relinked without -Wl,--gc-sections:        {whole / 1024:9.0f} KiB")
        sizes = shares(exe + ".map")
    total = sum(sizes.values())
    print(f"\nbytes in the file by library (map, sections kept; total {total / 1024:.0f} KiB):")
    for name, size in sizes.most_common():
        if size >= 4096:
            print(f"  {size / 1024:8.0f} KiB  {100 * size / total:5.1f} %  {name}")
    rest = sum(s for s in sizes.values() if s < 4096)
    print(f"  {rest / 1024:8.0f} KiB  {100 * rest / total:5.1f} %  (each under 4 KiB)")


if __name__ == "__main__":
    sys.exit(main())

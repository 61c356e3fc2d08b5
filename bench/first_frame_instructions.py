#!/usr/bin/env python3
"""Instructions each program runs up to its first painted frame.

A count that other work on the machine does not change, unlike the times of
compare.py: each program runs under valgrind's callgrind on the same private
Xvfb and openbox as compare.py, and the count stops at the end of its first
QBackingStore::flush (the first frame sent to the X server). Zolvar, the
fair floor and the bare floor at both banner paces, then the ratios; with
--keep FOLDER the profiles stay there for callgrind_annotate.

With --session-bus the programs run on a D-Bus session bus of the
bench's own, where the accessibility bus's status service runs and says
accessibility is off, as on a desktop whose screen reader is off.

Usage: python3 bench/first_frame_instructions.py [--build build/bench]
       [--runs 2] [--keep FOLDER [--unstripped]] [--session-bus]
"""
import argparse
import glob
import os
import re
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

import compare


def dump_complete(path):
    try:
        with open(path) as f:
            return re.search(r"^totals: \d+", f.read(), re.M) is not None
    except FileNotFoundError:
        return False


def first_frame_instructions(argv, env, out_prefix, timeout=120):
    """Instructions to the end of the first flush, from callgrind's first dump."""
    proc = subprocess.Popen(
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_prefix}.%p",
         "--dump-after=QBackingStore::flush*", *argv],
        env=env, cwd=os.path.dirname(argv[0]), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    first = f"{out_prefix}.{proc.pid}.1"
    deadline = time.monotonic() + timeout
    # The dump is whole once its last line, "totals:", is there: on a loaded
    # machine writing it can take seconds, and a cut profile keeps its
    # summary but loses the breakdown.
    while not dump_complete(first) and time.monotonic() < deadline and proc.poll() is None:
        time.sleep(0.1)
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    if not dump_complete(first):
        raise SystemExit(f"no whole first-frame profile from {argv[0]}")
    with open(first) as f:
        total = int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))
    kept = f"{out_prefix}.first"
    os.replace(first, kept)
    for other in glob.glob(f"{out_prefix}.{proc.pid}*"):
        os.remove(other)
    return total


def start_session_bus(env):
    """A session bus in a process group of its own, named in `env`, with
    the accessibility status service started (off), as a desktop has."""
    env.pop("AT_SPI_BUS_ADDRESS", None)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           env=env, stdout=subprocess.PIPE, start_new_session=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    status = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
         "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Get", "org.a11y.Status",
         "IsEnabled"], env=env, check=True, capture_output=True, text=True).stdout
    if "false" not in status:
        raise SystemExit(f"accessibility is on: {status}")
    return bus


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--keep")
    parser.add_argument("--unstripped", action="store_true",
                        help="the build's binaries with their symbols, for profiles that "
                             "name functions; otherwise as they ship, stripped")
    parser.add_argument("--session-bus", action="store_true",
                        help="a session bus with the accessibility status service, off")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    folder = tempfile.mkdtemp(prefix="zolvar-instructions-")
    keep = os.path.abspath(args.keep) if args.keep else os.path.join(folder, "profiles")
    os.makedirs(keep, exist_ok=True)
    setup = compare.Setup(build, folder, unstripped=args.unstripped)
    env, server = compare.start_display(folder)
    bus = start_session_bus(env) if args.session_bus else None
    counts = {pace: {name: [] for name in compare.PROGRAMS} for pace in compare.PACES}
    try:
        for i in range(args.runs):
            for pace in compare.PACES:
                for name in compare.PROGRAMS:
                    counts[pace][name].append(first_frame_instructions(
                        setup.argv(name, pace), env, os.path.join(keep, f"{name}-{pace}-{i}")))
    finally:
        if bus is not None:
            # The status service, started by the bus, is in its group.
            os.killpg(bus.pid, signal.SIGTERM)
            bus.wait()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)

    print("| Instructions to the first frame | Zolvar | Fair floor | Bare floor "
          "| Zolvar / fair | Zolvar / bare |")
    print("|---|---|---|---|---|---|")
    for pace in compare.PACES:
        z, f, b = (statistics.median(counts[pace][n]) for n in compare.PROGRAMS)
        print(f"| {compare.PACES[pace][1]} ms pace | {z / 1e6:.2f} M | {f / 1e6:.2f} M "
              f"| {b / 1e6:.2f} M | {z / f:.3f} x | {z / b:.2f} x |")
    spread = max((max(v) - min(v)) / min(v) for p in counts.values() for v in p.values())
    print(f"\n{args.runs} runs each, medians; largest spread between runs {100 * spread:.2f} %.")
    if args.keep:
        print(f"Profiles in {keep} (callgrind_annotate --inclusive=yes FILE).")


if __name__ == "__main__":
    main()

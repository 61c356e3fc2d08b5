#!/usr/bin/env python3
"""Resident memory of Zolvar and its floors, by mapping.

The three programs (as compare.py sets them up: Zolvar as it ships,
stripped) start side by side on the bench's Xvfb and openbox; 10 s later
each one's VmHWM is read, and from /proc/PID/smaps the resident size of its
own executable, of its heap, and of each library, summed over the library's
mappings. Several rounds; medians. The table shows Zolvar's surplus over
the fair floor, mapping by mapping, for what it costs and where.

Usage: python3 bench/memory.py [--build build/bench] [--rounds 5]
       [--seconds 10] [--top 12]
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

import compare


def resident_by_mapping(pid, executable):
    """KiB resident per mapping name; the executable's own as "executable"."""
    sizes = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
            if head:
                path = head.group(1).strip()
                if path == os.path.realpath(executable):
                    name = "executable"
                elif path == "[heap]":
                    name = "heap"
                elif path.startswith("/"):
                    name = os.path.basename(path)
                else:
                    name = "anonymous" if not path else path
                continue
            rss = re.match(r"^Rss:\s+(\d+) kB", line)
            if rss and name:
                sizes[name] = sizes.get(name, 0) + int(rss.group(1))
    return sizes


def one_round(setup, env, seconds):
    procs = {}
    for name in compare.PROGRAMS:
        argv = setup.argv(name, "far")
        procs[name] = subprocess.Popen(argv, env=env, cwd=os.path.dirname(argv[0]),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    result = {}
    for name, p in procs.items():
        hwm, _ = compare.memory_kib(p.pid)
        result[name] = {"hwm": hwm, "maps": resident_by_mapping(p.pid, setup.paths[name])}
    for p in procs.values():
        p.send_signal(signal.SIGTERM)
        p.wait(timeout=30)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--top", type=int, default=12)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    folder = tempfile.mkdtemp(prefix="zolvar-memory-")
    setup = compare.Setup(build, folder)
    env, server = compare.start_display(folder)
    rounds = []
    try:
        for _ in range(args.rounds):
            rounds.append(one_round(setup, env, args.seconds))
    finally:
        server.close()
        shutil.rmtree(folder, ignore_errors=True)

    def median(name, pick):
        return statistics.median(pick(r[name]) for r in rounds)

    print("| VmHWM, 10 s after start (median) | Zolvar | Fair floor | Bare floor "
          "| Zolvar - fair |")
    print("|---|---|---|---|---|")
    z, f, b = (median(n, lambda r: r["hwm"]) for n in compare.PROGRAMS)
    print(f"| KiB | {z:.0f} | {f:.0f} | {b:.0f} | {z - f:+.0f} |")
    names = set()
    for r in rounds:
        for n in ("zolvar", "fair"):
            names |= set(r[n]["maps"])
    surplus = []
    for m in names:
        zm = median("zolvar", lambda r: r["maps"].get(m, 0))
        fm = median("fair", lambda r: r["maps"].get(m, 0))
        surplus.append((zm - fm, m, zm, fm))
    surplus.sort(key=lambda t: -abs(t[0]))
    print("\n| Resident by mapping (KiB, median) | Zolvar | Fair floor | Zolvar - fair |")
    print("|---|---|---|---|")
    for diff, m, zm, fm in surplus[:args.top]:
        print(f"| {m} | {zm:.0f} | {fm:.0f} | {diff:+.0f} |")
    print(f"\n{args.rounds} rounds, the three programs side by side, {args.seconds:.0f} s each.")


if __name__ == "__main__":
    main()

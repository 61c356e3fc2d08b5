#!/usr/bin/env python3
"""Start of the Linux program and of zolvar.exe under Wine, on the same
private Xvfb and openbox (the end-to-end harness): wall time from the start
of the process to its main window on screen, runs interleaved, medians.
zolvar.exe is measured with Wine's server already running (a desktop
session's case) and cold (the first Windows program of a session).

    python3 bench/wine_start.py --linux build/run/bin/zolvar \
        --exe build/windows/bin/zolvar.exe [--runs 7]
"""

import argparse
import os
import statistics
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e", "windows"))

from wine_session import WineSession, end_wine  # noqa: E402  (puts tests/e2e on the path)
import harness  # noqa: E402
from waiting import wait_until  # noqa: E402

MAIN = "Zolvar !"


def time_to_window(session, cold=False):
    if cold:
        end_wine()
    start = time.monotonic()
    session.start_app()
    wait_until(lambda: session.find_windows(MAIN), timeout=60, interval=0.01,
               what="the main window")
    elapsed = time.monotonic() - start
    session.close_window(session.window(MAIN))
    session.wait_exit()
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()

    times = {"linux": [], "wine, server running": [], "wine, cold": []}
    with harness.Session(args.linux) as linux, WineSession(args.exe) as wine:
        for session in (linux, wine):
            session.close_window(session.window(MAIN))
            session.wait_exit()
        for _ in range(args.runs):
            times["linux"].append(time_to_window(linux))
            times["wine, server running"].append(time_to_window(wine))
            times["wine, cold"].append(time_to_window(wine, cold=True))
    for name, values in times.items():
        print(f"{name:22s} median {statistics.median(values) * 1000:6.0f} ms"
              f"  (min {min(values) * 1000:.0f}, max {max(values) * 1000:.0f}, {len(values)} runs)")
    for name, path in (("linux", args.linux), ("zolvar.exe", args.exe)):
        print(f"{name:22s} {os.path.getsize(path) / 1024:8.0f} KiB  {path}")


if __name__ == "__main__":
    main()

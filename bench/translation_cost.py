#!/usr/bin/env python3
"""What choosing and loading the translations costs at start-up, as a share
of the instructions to the first frame, in French and in English.

Each run counts Zolvar's instructions to its first frame under callgrind
(first_frame_instructions.py, same private display and fonts) with the
build's binary and its symbols, then reads the inclusive count of
translations::install from the profile.

Usage: python3 bench/translation_cost.py [--build build/default] [--runs 2]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile

import compare
from first_frame_instructions import first_frame_instructions

LOCALES = ("fr_FR.UTF-8", "en_US.UTF-8")


def inclusive(profile, function):
    """The inclusive instructions of the function named `function`."""
    out = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", profile],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if function in line:
            return int(re.match(r"\s*([\d,]+)", line).group(1).replace(",", ""))
    raise SystemExit(f"{function} is not in {profile}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--runs", type=int, default=2)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="zolvar-translations-")
    program = os.path.join(folder, "zolvar", "zolvar")
    os.makedirs(os.path.dirname(program))
    shutil.copy2(os.path.join(os.path.abspath(args.build), "bin", "zolvar"), program)
    env, server = compare.start_display(folder)
    rows = {}
    try:
        for locale in LOCALES:
            totals, costs = [], []
            for i in range(args.runs):
                run_env = dict(env, LANG=locale)
                prefix = os.path.join(folder, f"{locale}-{i}")
                totals.append(first_frame_instructions([program], run_env, prefix))
                costs.append(inclusive(prefix + ".first", "translations::install"))
            rows[locale] = (statistics.median(totals), statistics.median(costs))
    finally:
        server.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("| LANG | Instructions to the first frame | translations::install | Share |")
    print("|---|---|---|---|")
    for locale, (total, cost) in rows.items():
        print(f"| {locale} | {total / 1e6:.2f} M | {cost / 1e6:.3f} M | {100 * cost / total:.2f} % |")
    print(f"\n{args.runs} runs each, medians.")


if __name__ == "__main__":
    main()

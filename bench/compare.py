#!/usr/bin/env python3
"""Zolvar against its two floors, side by side in one run.

The floors (bench/floor/): the bare floor, one empty window that draws no
text and never wakes; the fair floor, the least costly competent Qt Widgets
version of the same window (labels, date fields, buttons, a clock painted
every second, a banner scrolled at Zolvar's pace, the worm played by QMovie
from Zolvar's own GIF and moved every 32 s, Qt's French translations).

Starts its own Xvfb and openbox (through tests/e2e/xserver.py), copies the
programs into a temporary folder and measures, at both banner paces (far
target date: 150 ms; the default date, already past: 100 ms):

- the first painted frame, from outside: frame_probe starts the program and
  stamps the first X DAMAGE report on its main window after the window's
  first Expose, with the CPU time the process used up to then; nothing in
  the programs cooperates. Runs interleaved (Zolvar, fair, bare, Zolvar...);
  min, median, ratio of medians;
- close-to-exit, in the same runs: frame_probe asks the window manager to
  close the window (_NET_CLOSE_WINDOW) a second after the first frame and
  times the process's end;
- idle, the three programs side by side for --idle-seconds, the focus on
  the bare floor (a focused date field blinks its caret): CPU time and
  voluntary context switches (all threads), then memory: VmHWM and PSS
  (/proc/PID/smaps_rollup);
- the banner micro-benchmark (banner_bench), its cases interleaved, the
  ratio of medians over repetitions.

Zolvar is measured as it ships: the build's `cmake --install` of it, which
strips it, from the bench preset, which builds what the run preset (the
packages') builds; the floors are stripped alike.

Then prints the goals against the fair floor and which are met, and a
Markdown table for bench/RESULTS.md.

Usage: python3 bench/compare.py [--build build/bench] [--runs 15]
       [--idle-seconds 40] [--banner-reps 9]
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# The display is started by the end-to-end tests' own module.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import xserver  # noqa: E402

PACES = {"far": ("01/04/2099", 150), "near": (None, 100)}
PROGRAMS = ("zolvar", "fair", "bare")
BANNER_CASES = ("BM_BannerTick", "BM_DrawCaptionOnce", "BM_TickWithoutPaint", "BM_PanelPaintOnly")


# The bench's fonts: the faces the windows are drawn for and their fallback.
FONT_FOLDERS = ("/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/liberation2",
                "/usr/share/fonts/truetype/dejavu")


def private_fonts(folder, env):
    """A fontconfig of the bench's own that sees only the Liberation and
    DejaVu faces, its cache made before any run: the other fonts installed
    on the machine, and a stale system cache, never enter a count."""
    conf = os.path.join(folder, "fonts.conf")
    dirs = "".join(f"<dir>{d}</dir>" for d in FONT_FOLDERS if os.path.isdir(d))
    with open(conf, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                f"<fontconfig>{dirs}<cachedir>{os.path.join(folder, 'fontcache')}</cachedir>"
                # The system's rules (aliases, hinting) without its folders.
                '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>\n')
    env["FONTCONFIG_FILE"] = conf
    subprocess.run(["fc-cache"], env=env, check=True, stdout=subprocess.DEVNULL)


def start_display(folder):
    """Xvfb and openbox as the end-to-end tests start them, with the bench's
    private fonts; the environment to reach them and the server, whose
    close() ends them."""
    home = os.path.join(folder, "home")
    runtime = os.path.join(folder, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    server = xserver.XServer()
    try:
        display = server.start_xvfb()
        env = xserver.desktop_env(display, home, runtime, unset=("QT_SCALE_FACTOR",))
        private_fonts(folder, env)
        server.start_window_manager("openbox", env)
    except BaseException:
        server.close()
        raise
    return env, server


def shipped_zolvar(build, folder):
    """Zolvar as the packages hold it: installed from the build by its own
    install rules (stripped), into a prefix of the bench's."""
    prefix = os.path.join(folder, "install")
    subprocess.run(["cmake", "--install", build, "--component", "zolvar", "--prefix", prefix],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(prefix, "bin", "zolvar")


class Setup:
    """The programs' copies, and Zolvar's settings file for each pace.

    Zolvar is the stripped binary its install makes, the one the packages
    ship; the floors are stripped alike. With unstripped=True all three keep
    their symbols, for profiles that name functions."""

    def __init__(self, build, folder, unstripped=False):
        self.folder = folder
        self.paths = {}
        for name, binary in (("zolvar", "zolvar"), ("fair", "zolvar_fair_floor"),
                             ("bare", "zolvar_floor")):
            os.makedirs(os.path.join(folder, name))
            self.paths[name] = os.path.join(folder, name, binary)
            source = os.path.join(build, "bin", binary)
            if name == "zolvar" and not unstripped:
                source = shipped_zolvar(build, folder)
            shutil.copy2(source, self.paths[name])
            if name != "zolvar" and not unstripped:
                subprocess.run(["strip", self.paths[name]], check=True)

    def argv(self, name, pace):
        """The command line at this pace; Zolvar's pace comes from its file."""
        if name == "zolvar":
            ini = os.path.join(self.folder, "zolvar", "zolvar.ini")
            target = PACES[pace][0]
            if target is None:
                if os.path.exists(ini):
                    os.remove(ini)
            else:
                with open(ini, "w", encoding="cp1252", newline="\r\n") as f:
                    f.write(f"[TForm1]\nMsqDepart_Text={target}\n")
            return [self.paths[name]]
        if name == "fair":
            return [self.paths[name], str(PACES[pace][1])]
        return [self.paths[name]]


def probe(probe_path, argv, env, close_pause_ms, attempts=5):
    """One run under frame_probe; a run whose window was shown before the
    probe could watch it (exit code 3, a loaded machine) is made again."""
    for _ in range(attempts):
        out = subprocess.run([probe_path, "--close", str(close_pause_ms), "--timeout", "60",
                              "--", *argv], env=env, cwd=os.path.dirname(argv[0]),
                             capture_output=True, text=True)
        if out.returncode != 3:
            break
    values = dict(re.findall(r"(\w+)=([-\d.]+)", out.stdout))
    if out.returncode != 0 or "close_to_exit_ms" not in values:
        raise SystemExit(f"frame_probe failed on {argv}: {out.stdout!r} {out.stderr!r}")
    if values.get("exit") != "0":
        raise SystemExit(f"{argv[0]} ended with code {values.get('exit')} after the close")
    return {k: float(v) for k, v in values.items()}


def task_stats(pid):
    """CPU nanoseconds (schedstat: finer than the 10 ms ticks of stat) and
    voluntary context switches, summed over every thread."""
    cpu = switches = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                on_cpu = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                status = f.read()
        except FileNotFoundError:
            continue
        cpu += on_cpu
        switches += int(re.search(r"voluntary_ctxt_switches:\s+(\d+)", status).group(1))
    return cpu, switches


def memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        hwm = int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))
    with open(f"/proc/{pid}/smaps_rollup") as f:
        pss = int(re.search(r"^Pss:\s+(\d+)", f.read(), re.M).group(1))
    return hwm, pss


def focus_window_of(pid, env, timeout=10):
    """Activates the window of process `pid` through the window manager and
    waits until it holds the focus."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               env=env, capture_output=True, text=True).stdout.split()
        if found:
            subprocess.run(["xdotool", "windowactivate", found[0]], env=env,
                           capture_output=True)
            active = subprocess.run(["xdotool", "getactivewindow"], env=env,
                                    capture_output=True, text=True).stdout.strip()
            if active == found[0]:
                return
        time.sleep(0.1)
    raise SystemExit(f"the window of process {pid} did not take the focus")


def idle_round(setup, env, pace, seconds):
    procs = {}
    for name in PROGRAMS:
        argv = setup.argv(name, pace)
        procs[name] = subprocess.Popen(argv, env=env, cwd=os.path.dirname(argv[0]),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(5)  # past start-up: windows shown, first refresh done
    # The focus on the bare floor, which draws nothing: a focused date field
    # blinks its caret, and which window the window manager focused first
    # is chance.
    focus_window_of(procs["bare"].pid, env)
    before = {name: task_stats(p.pid) for name, p in procs.items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - t0
    result = {}
    for name, p in procs.items():
        cpu, switches = task_stats(p.pid)
        hwm, pss = memory_kib(p.pid)
        result[name] = {
            "cpu_pct": 100 * (cpu - before[name][0]) / 1e9 / elapsed,
            "switches": (switches - before[name][1]) / elapsed,
            "hwm_mib": hwm / 1024,
            "pss_mib": pss / 1024,
        }
    for p in procs.values():
        p.send_signal(signal.SIGTERM)
        p.wait(timeout=30)
    return result


def banner_benchmark(build, reps):
    """Each case in its own process, the cases in turn, reps times over."""
    banner = os.path.join(build, "bench", "banner_bench")
    if not os.path.exists(banner):
        return None
    times = {case: [] for case in BANNER_CASES}
    env = dict(os.environ, LANG="fr_FR.UTF-8")
    for rep in range(reps):
        order = BANNER_CASES if rep % 2 == 0 else tuple(reversed(BANNER_CASES))
        for case in order:
            with tempfile.NamedTemporaryFile(suffix=".json") as out:
                subprocess.run([banner, f"--benchmark_filter=^{case}$",
                                f"--benchmark_out={out.name}", "--benchmark_out_format=json",
                                "--benchmark_min_time=0.3"],
                               capture_output=True, env=env, check=True)
                data = json.load(out)
            # CPU time: other processes sharing the cores do not count.
            times[case].append(data["benchmarks"][0]["cpu_time"])
    return times


def med(values):
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--idle-seconds", type=float, default=40)
    parser.add_argument("--banner-reps", type=int, default=9)
    parser.add_argument("--close-pause-ms", type=int, default=1000)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    probe_path = os.path.join(build, "bench", "frame_probe")
    folder = tempfile.mkdtemp(prefix="zolvar-bench-")
    setup = Setup(build, folder)
    env, server = start_display(folder)
    runs = {pace: {name: [] for name in PROGRAMS} for pace in PACES}
    idle = {}
    try:
        for pace in PACES:  # warm the file cache
            for name in PROGRAMS:
                probe(probe_path, setup.argv(name, pace), env, 0)
        for i in range(args.runs):
            for pace in PACES:
                order = PROGRAMS if i % 2 == 0 else tuple(reversed(PROGRAMS))
                for name in order:
                    runs[pace][name].append(
                        probe(probe_path, setup.argv(name, pace), env, args.close_pause_ms))
        for pace in PACES:
            idle[pace] = idle_round(setup, env, pace, args.idle_seconds)
    finally:
        server.close()
        shutil.rmtree(folder, ignore_errors=True)
    banner = banner_benchmark(build, args.banner_reps)

    rows = []  # (measure, zolvar, fair, bare, ratio to fair, ratio to bare, goal, met)
    goals = []

    def ratio_row(label, key, pace, unit, goal=None):
        values = {n: [r[key] for r in runs[pace][n]] for n in PROGRAMS}
        z, f, b = (med(values[n]) for n in PROGRAMS)
        fmt = lambda n: f"{med(values[n]):.1f} {unit} (min {min(values[n]):.1f})"
        met = None if goal is None else z / f <= goal
        rows.append((label, fmt("zolvar"), fmt("fair"), fmt("bare"), f"{z / f:.2f} x",
                     f"{z / b:.2f} x", f"<= {goal:.2f} x" if goal else "", met))
        if goal is not None:
            goals.append((f"{label}: {z / f:.2f} x <= {goal:.2f} x", met))

    for pace in PACES:
        ms = PACES[pace][1]
        ratio_row(f"First painted frame, {ms} ms pace", "first_frame_ms", pace, "ms", 1.02)
        ratio_row(f"CPU to first frame, {ms} ms pace", "cpu_ms", pace, "ms")
    for pace in PACES:
        ms = PACES[pace][1]
        ratio_row(f"Close to exit, {ms} ms pace", "close_to_exit_ms", pace, "ms", 1.5)

    for pace in PACES:
        ms = PACES[pace][1]
        r = idle[pace]
        for key, label, unit, digits in (("cpu_pct", "Idle CPU", "% of a core", 3),
                                         ("switches", "Idle wake-ups (voluntary switches)",
                                          "/s", 2)):
            z, f, b = (r[n][key] for n in PROGRAMS)
            met = z <= f
            rows.append((f"{label}, {ms} ms pace, {args.idle_seconds:.0f} s",
                         f"{z:.{digits}f} {unit}", f"{f:.{digits}f} {unit}",
                         f"{b:.{digits}f} {unit}", f"{z / f:.2f} x" if f else "",
                         "", "<= 1.00 x", met))
            goals.append((f"{label}, {ms} ms pace: {z:.{digits}f} against {f:.{digits}f} "
                          f"{unit}", met))
    for key, label in (("hwm_mib", "Peak resident memory (VmHWM)"), ("pss_mib", "PSS")):
        for pace in PACES:
            ms = PACES[pace][1]
            z, f, b = (idle[pace][n][key] for n in PROGRAMS)
            goal = key == "hwm_mib"
            met = z <= f + 0.5 if goal else None
            rows.append((f"{label}, {ms} ms pace", f"{z:.1f} MiB", f"{f:.1f} MiB",
                         f"{b:.1f} MiB", f"{z - f:+.1f} MiB", f"{z - b:+.1f} MiB",
                         "<= fair + 0.5 MiB" if goal else "", met))
            if goal:
                goals.append((f"{label}, {ms} ms pace: {z - f:+.1f} MiB against the fair floor",
                              met))

    print("| Measure | Zolvar | Fair floor | Bare floor | Zolvar / fair | Zolvar / bare "
          "| Goal | Met |")
    print("|---|---|---|---|---|---|---|---|")
    for row in rows:
        met = "" if row[7] is None else ("yes" if row[7] else "no")
        print("| " + " | ".join(row[:7]) + f" | {met} |")
    print()
    print(f"{args.runs} interleaved runs per program and pace; medians, min in brackets.")

    if banner:
        tick, draw = med(banner["BM_BannerTick"]), med(banner["BM_DrawCaptionOnce"])
        print(f"\nbanner_bench, {args.banner_reps} interleaved repetitions, median CPU ns:")
        for case in BANNER_CASES:
            print(f"  {case}: {med(banner[case]):.0f} ns "
                  f"(min {min(banner[case]):.0f}, max {max(banner[case]):.0f})")
        print(f"  banner tick / bare caption draw: {tick / draw:.2f} x")
        print(f"  panel paint alone / whole tick: "
              f"{med(banner['BM_PanelPaintOnly']) / tick:.2f} x")

    print("\nGoals against the fair floor:")
    for text, met in goals:
        print(f"  [{'met' if met else 'NOT met'}] {text}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Zolvar against the Qt floor, side by side in one run.

Starts its own Xvfb and openbox, copies both programs into a temporary
folder (Zolvar with a settings file whose target date is far away, so the
banner runs at its 150 ms pace) and measures, alternating the two programs:

- start-up: from exec to the first painted frame of the main window (both
  programs print the monotonic clock at that frame when
  ZOLVAR_BENCH_FIRST_FRAME=1 and end);
- idle cost over --idle-seconds with both programs left alone side by side:
  CPU time as a share of one core, wake-ups per second (voluntary context
  switches, all threads and the GUI thread alone) and peak resident memory
  (VmHWM);
- the banner tick benchmark (banner_bench).

Usage: python3 bench/compare.py [--build build/default] [--runs 15]
       [--idle-rounds 3] [--idle-seconds 60]
"""
import argparse
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")
# What the program must wake for, per second: banner (150 ms), clock (1 s),
# the mascot's 23 frame changes per loop of 20.95 s, a hop every 32 s.
REQUIRED = {"banner": 1000 / 150, "clock": 1.0, "mascot frames": 23 / 20.95, "hops": 1 / 32}


def start_display(folder):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    os.close(write_end)
    data = b""
    while not data.endswith(b"\n"):
        if not select.select([read_end], [], [], 20)[0]:
            raise SystemExit("Xvfb did not report its display")
        chunk = os.read(read_end, 64)
        if not chunk:
            raise SystemExit("Xvfb ended")
        data += chunk
    os.close(read_end)
    display = ":" + data.decode().strip()
    env = {k: v for k, v in os.environ.items()
           if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "LC_ALL", "LANGUAGE",
                        "XAUTHORITY", "QT_SCALE_FACTOR")}
    home = os.path.join(folder, "home")
    runtime = os.path.join(folder, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    env.update(DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime,
               LANG="fr_FR.UTF-8", LC_CTYPE="C.UTF-8")
    openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                             capture_output=True, text=True).stdout
        if "window id #" in out:
            break
        time.sleep(0.05)
    return env, [openbox, xvfb]


def first_frame_ms(program, env):
    env = dict(env, ZOLVAR_BENCH_FIRST_FRAME="1")
    start = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    proc = subprocess.Popen([program], env=env, cwd=os.path.dirname(program),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = proc.stdout.read()
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    match = re.search(r"first-frame-ns (\d+)", out)
    if not match:
        raise SystemExit(f"{program} printed no first frame: {out!r}")
    # Wall time, and the CPU time the process used up to that frame: the
    # second one is steadier while other work shares the cores.
    return (int(match.group(1)) - start) / 1e6, (usage.ru_utime + usage.ru_stime) * 1000


def task_stats(pid):
    """CPU ticks and voluntary switches of every thread, and of the GUI thread."""
    cpu = switches = main_switches = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                status = f.read()
        except FileNotFoundError:
            continue
        cpu += int(fields[11]) + int(fields[12])
        vol = int(re.search(r"voluntary_ctxt_switches:\s+(\d+)", status).group(1))
        switches += vol
        if tid == str(pid):
            main_switches = vol
    return cpu, switches, main_switches


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))


def idle_round(programs, env, seconds):
    procs = {name: subprocess.Popen([path], env=env, cwd=os.path.dirname(path),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
             for name, path in programs.items()}
    time.sleep(5)  # past start-up: windows shown, mascot running
    before = {name: task_stats(p.pid) for name, p in procs.items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - t0
    result = {}
    for name, p in procs.items():
        after = task_stats(p.pid)
        result[name] = {
            "cpu_pct": 100 * (after[0] - before[name][0]) / TICKS / elapsed,
            "wakeups": (after[1] - before[name][1]) / elapsed,
            "gui_wakeups": (after[2] - before[name][2]) / elapsed,
            "peak_mib": peak_rss_kib(p.pid) / 1024,
        }
    for p in procs.values():
        p.terminate()
        p.wait(timeout=20)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--idle-rounds", type=int, default=3)
    parser.add_argument("--idle-seconds", type=float, default=60)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    folder = tempfile.mkdtemp(prefix="zolvar-bench-")
    programs = {}
    for name, binary in (("zolvar", "bin/zolvar"), ("floor", "bin/zolvar_floor")):
        os.makedirs(os.path.join(folder, name))
        programs[name] = os.path.join(folder, name, os.path.basename(binary))
        shutil.copy2(os.path.join(build, binary), programs[name])
    with open(os.path.join(folder, "zolvar", "zolvar.ini"), "w", encoding="cp1252",
              newline="\r\n") as f:
        f.write("[TForm1]\nMsqDepart_Text=01/04/2099\n")

    env, helpers = start_display(folder)
    try:
        startup = {"zolvar": [], "floor": []}
        startup_cpu = {"zolvar": [], "floor": []}
        first_frame_ms(programs["floor"], env)  # warm the file cache for both
        first_frame_ms(programs["zolvar"], env)
        for i in range(args.runs):
            order = ("zolvar", "floor") if i % 2 == 0 else ("floor", "zolvar")
            for name in order:
                wall, cpu = first_frame_ms(programs[name], env)
                startup[name].append(wall)
                startup_cpu[name].append(cpu)

        rounds = [idle_round(programs, env, args.idle_seconds) for _ in range(args.idle_rounds)]
    finally:
        for helper in helpers:
            helper.terminate()
            helper.wait(timeout=10)
        shutil.rmtree(folder, ignore_errors=True)

    def med(name, key):
        return statistics.median(r[name][key] for r in rounds)

    required = sum(REQUIRED.values())
    z_start, f_start = (statistics.median(startup[n]) for n in ("zolvar", "floor"))
    print(f"start-up to first frame, median of {args.runs} alternated runs:")
    print(f"  zolvar {z_start:.1f} ms, floor {f_start:.1f} ms, ratio {z_start / f_start:.2f} "
          f"(target <= 1.15)")
    z_cpu, f_cpu = (statistics.median(startup_cpu[n]) for n in ("zolvar", "floor"))
    print(f"  CPU time to first frame: zolvar {z_cpu:.0f} ms, floor {f_cpu:.0f} ms, "
          f"ratio {z_cpu / f_cpu:.2f}")
    print(f"  zolvar runs: {' '.join(f'{v:.0f}' for v in startup['zolvar'])}")
    print(f"  floor runs:  {' '.join(f'{v:.0f}' for v in startup['floor'])}")
    z_mem, f_mem = med("zolvar", "peak_mib"), med("floor", "peak_mib")
    print(f"peak resident memory (VmHWM), median of {args.idle_rounds} rounds:")
    print(f"  zolvar {z_mem:.1f} MiB, floor {f_mem:.1f} MiB, difference {z_mem - f_mem:+.1f} MiB "
          f"(target <= +6 MiB)")
    print(f"idle, {args.idle_seconds:.0f} s side by side, median of {args.idle_rounds} rounds:")
    for name in ("zolvar", "floor"):
        print(f"  {name}: CPU {med(name, 'cpu_pct'):.3f} % of a core, wake-ups "
              f"{med(name, 'wakeups'):.2f}/s (GUI thread {med(name, 'gui_wakeups'):.2f}/s)")
    print(f"  required by banner + clock + mascot frames + hops: {required:.2f}/s "
          f"({' + '.join(f'{v:.2f}' for v in REQUIRED.values())}); target CPU <= 0.5 %")
    for i, r in enumerate(rounds):
        print(f"  round {i + 1}: " + "; ".join(
            f"{n} {r[n]['cpu_pct']:.3f} % {r[n]['wakeups']:.2f}/s {r[n]['peak_mib']:.1f} MiB"
            for n in ("zolvar", "floor")))

    banner = os.path.join(build, "bench", "banner_bench")
    if os.path.exists(banner):
        print("banner tick benchmark:")
        out = subprocess.run([banner, "--benchmark_color=false"], capture_output=True, text=True,
                             env=dict(os.environ, LANG="fr_FR.UTF-8")).stdout
        out = re.sub(r"\x1b\[[0-9;]*m", "", out)
        print("".join("  " + line + "\n" for line in out.splitlines()))
    sys.stdout.flush()


if __name__ == "__main__":
    main()

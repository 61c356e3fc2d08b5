"""The harness leaves nothing behind: a harness ended by SIGTERM (as a CI
time-out ends it) closes its session, its folder removed; one killed outright
takes Xvfb, openbox and zolvar with it (their parent-death signal), and the
screen reader's session (orca_session.py) its whole process group."""

import os
import signal
import subprocess
import sys
import time

import harness

# A harness that starts a session, reports its folder and children, and waits.
CHILD = r"""
import os, sys, time
sys.path.insert(0, {here!r})
import harness
harness.end_cleanly_on_sigterm()
with harness.Session({binary!r}) as session:
    session.window("Zolvar !")
    pids = [p.pid for p in session._helpers] + [session.app.pid]
    print(session.folder, *pids, flush=True)
    time.sleep(600)
"""


# The same with Orca listening: its buses, speech server and the services
# they started, all in one process group.
ORCA_CHILD = r"""
import os, sys, time
sys.path.insert(0, {here!r})
import harness, orca_session


def in_group(pid, group):
    try:
        return os.getpgid(pid) == group
    except OSError:
        return False


harness.end_cleanly_on_sigterm()
with orca_session.OrcaSession({binary!r}) as session:
    session.window("Zolvar !")
    group = session.group.leader.pid
    pids = [int(p) for p in os.listdir("/proc") if p.isdigit() and in_group(int(p), group)]
    pids += [p.pid for p in session._helpers] + [session.app.pid]
    print(session.folder, *pids, flush=True)
    time.sleep(600)
"""


def alive(pid):
    """True while the process exists and is not a zombie waiting for its parent."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def start_child(binary, child=CHILD):
    code = child.format(here=os.path.dirname(os.path.abspath(__file__)), binary=binary)
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True,
                             preexec_fn=harness._die_with_parent)
    line = child.stdout.readline().split()
    assert line, f"the child harness reported nothing (code {child.wait()})"
    return child, line[0], [int(pid) for pid in line[1:]]


def test_sigterm_ends_every_child_and_removes_the_folder(binary):
    child, folder, pids = start_child(binary)
    assert os.path.isdir(folder) and all(alive(pid) for pid in pids)
    child.send_signal(signal.SIGTERM)
    assert child.wait(timeout=60) == 128 + signal.SIGTERM
    harness.wait_until(lambda: not any(alive(pid) for pid in pids), timeout=10,
                       what="the session's processes to end")
    assert not os.path.exists(folder)


def kill_and_expect_gone(child, folder, pids, timeout, what):
    """Kills the harness outright and waits for every process it started to
    die with it; whatever survives is killed here so the test leaves none."""
    child.kill()
    child.wait(timeout=10)
    try:
        harness.wait_until(lambda: not any(alive(pid) for pid in pids), timeout=timeout,
                           what=what)
    finally:
        for pid in pids:
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        subprocess.run(["rm", "-rf", folder], check=False)


def test_sigkill_takes_every_child_with_it(binary):
    child, folder, pids = start_child(binary)
    kill_and_expect_gone(child, folder, pids, 10,
                         "the session's processes to die with the harness")


def test_sigkill_ends_the_screen_readers_processes_too(binary):
    child, folder, pids = start_child(binary, ORCA_CHILD)
    assert len(pids) > 6, pids  # the buses, speech, Orca and what they started
    kill_and_expect_gone(child, folder, pids, 20,
                         "the screen reader's processes to die with the harness")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} path/to/zolvar")
    failures = 0
    tests = [(n, f) for n, f in list(globals().items()) if n.startswith("test_")]
    for name, test in tests:
        started = time.monotonic()
        try:
            test(sys.argv[1])
            print(f"PASS {name} ({time.monotonic() - started:.1f} s)")
        except Exception:
            failures += 1
            print(f"FAIL {name} ({time.monotonic() - started:.1f} s)")
            import traceback
            traceback.print_exc()
    print(f"{len(tests) - failures}/{len(tests)} passed")
    sys.exit(1 if failures else 0)

"""The harness leaves nothing behind: a pytest run ended by SIGTERM (as a CI
time-out ends it) closes its session, its folder removed, and ends with
status 143; one killed outright takes Xvfb, openbox and zolvar with it
(their parent-death signal), and the screen reader's session
(orca_session.py) its whole process group. The run under test is
waiting_session.py, started here under pytest."""

import os
import signal
import subprocess
import sys

import pytest

from waiting import wait_until
from xserver import die_with_parent

HERE = os.path.dirname(os.path.abspath(__file__))


def alive(pid):
    """True while the process exists and is not a zombie waiting for its parent."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def start_child(zolvar, kind):
    """A pytest run of waiting_session.py's case `kind`, once its session is
    up: the run, the session's folder and its processes."""
    child = subprocess.Popen(
        [sys.executable, "-m", "pytest", os.path.join(HERE, "waiting_session.py"),
         "-k", kind, "--zolvar", zolvar, "-p", "no:cacheprovider", "-s", "-q"],
        cwd=HERE, stdout=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
    seen = []
    for line in child.stdout:
        if line.startswith("SESSION "):
            _, folder, *pids = line.split()
            return child, folder, [int(pid) for pid in pids]
        seen.append(line)
    raise AssertionError(f"the child run reported no session (code {child.wait()}):\n"
                         + "".join(seen))


def test_sigterm_ends_every_child_and_removes_the_folder(zolvar):
    child, folder, pids = start_child(zolvar, "plain")
    assert os.path.isdir(folder) and all(alive(pid) for pid in pids)
    child.send_signal(signal.SIGTERM)
    assert child.wait(timeout=60) == 128 + signal.SIGTERM
    wait_until(lambda: not any(alive(pid) for pid in pids), timeout=10,
               what="the session's processes to end")
    assert not os.path.exists(folder)


def kill_and_expect_gone(child, folder, pids, timeout, what):
    """Kills the run outright and waits for every process it started to
    die with it; whatever survives is killed here so the test leaves none."""
    child.kill()
    child.wait(timeout=10)
    try:
        wait_until(lambda: not any(alive(pid) for pid in pids), timeout=timeout, what=what)
    finally:
        for pid in pids:
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        subprocess.run(["rm", "-rf", folder], check=False)


@pytest.mark.parametrize("kind, least, timeout, what", [
    pytest.param("plain", 3, 10, "the session's processes to die with the run",
                 id="takes_every_child_with_it"),
    # The buses, speech, Orca and what they started.
    pytest.param("orca", 7, 20, "the screen reader's processes to die with the run",
                 id="ends_the_screen_readers_processes_too"),
])
def test_sigkill(zolvar, kind, least, timeout, what):
    child, folder, pids = start_child(zolvar, kind)
    assert len(pids) >= least, pids
    kill_and_expect_gone(child, folder, pids, timeout, what)

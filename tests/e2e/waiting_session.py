"""A test that never ends by itself, for test_harness_cleanup.py to end: it
starts a session (a plain one, or one with the screen reader listening),
prints a line "SESSION folder pid..." naming its folder and every process it
started, and waits. Not collected by a run over the folder (its name is not
test_*); run it by name, one case picked with -k plain or -k orca."""

import os
import time

import pytest

import harness
import orca_session
from program import MAIN


def in_group(pid, group):
    try:
        return os.getpgid(pid) == group
    except OSError:
        return False


@pytest.mark.parametrize("session_class", [harness.Session, orca_session.OrcaSession],
                         ids=["plain", "orca"])
def test_wait_to_be_ended(session):
    session.window(MAIN)
    pids = [p.pid for p in session.processes()]
    group = getattr(session, "group", None)
    if group is not None:
        # The screen reader's buses, speech and the services they started.
        pids += [int(p) for p in os.listdir("/proc")
                 if p.isdigit() and in_group(int(p), group.leader.pid)]
    print("SESSION", session.folder, *sorted(set(pids)), flush=True)
    time.sleep(600)

"""Two copies of the program run from the same folder and are closed at the
same moment: the copy that closes last decides every key, and no key is
ever missing from the settings file."""

import os
import subprocess

from program import KEYS, MAIN
from waiting import DEFAULT_TIMEOUT, wait_until

ROUNDS = 15


def keys_of(text):
    lines = [line for line in text.splitlines() if line.strip()]
    assert lines[0] == "[TForm1]", lines
    return [line.split("=", 1)[0] for line in lines[1:]]


def test_two_copies_closed_together_keep_every_key(session):
    session.window(MAIN)
    session.app.terminate()
    session.wait_exit()
    for round in range(ROUNDS):
        if round % 2 == 0 and os.path.exists(session.ini_path):
            os.remove(session.ini_path)  # the first close of all, every other round
        first = session.start_app()
        second = session.start_copy()
        windows = wait_until(lambda: len(session.find_windows(MAIN)) == 2
                             and session.find_windows(MAIN),
                             what="both copies' windows")
        for window in windows:
            session.wait_above(window)
        # Both close requests at once, each through the window manager.
        closers = [subprocess.Popen(["wmctrl", "-i", "-c", hex(window)], env=session.env)
                   for window in windows]
        for closer in closers:
            assert closer.wait(timeout=DEFAULT_TIMEOUT) == 0
        assert first.wait(timeout=DEFAULT_TIMEOUT) == 0
        assert second.wait(timeout=DEFAULT_TIMEOUT) == 0
        text = session.read_ini()
        assert keys_of(text) == KEYS, (round, text)
        assert "Visible=0" in text and "MsqDepart_Text=01/04/2001" in text, (round, text)
        leftovers = [name for name in os.listdir(session.folder) if ".tmp" in name]
        assert not leftovers, (round, leftovers)


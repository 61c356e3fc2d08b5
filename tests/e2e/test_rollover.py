"""Midnight on a real desktop: the program started under libfaketime before
midnight, two days before its target date; once its window is seen, the
clock is put a few seconds before midnight. After midnight the count drops
to one: the window turns yellow and is no longer always on top."""

import datetime
import os
import subprocess
import time

import pytest

from faketime import faketime_library
from program import MAIN
from waiting import wait_until

# The program's midnight, in UTC, and how long before it the clock stands
# once the window has been checked.
MIDNIGHT = datetime.datetime(2026, 12, 17, tzinfo=datetime.timezone.utc).timestamp()
LEAD = 3


def set_clock(path, seconds_to_midnight):
    """Makes the program's clock stand that many seconds before midnight,
    from now on: libfaketime reads the offset from this file at every call
    for the time. Replaced whole, so that no read sees half a file."""
    with open(path + ".new", "w") as f:
        f.write(f"{int(MIDNIGHT - seconds_to_midnight - time.time()):+d}\n")
    os.replace(path + ".new", path)


def pixel(session, window, x, y):
    """The colour of a client-area pixel as 'r,g,b'."""
    path = session.screenshot(os.path.join(session.folder, "window.png"), window)
    out = subprocess.run(["convert", path, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],"
                          f"%[fx:int(255*p{{{x},{y}}}.g)],%[fx:int(255*p{{{x},{y}}}.b)]",
                          "info:"], capture_output=True, text=True, check=True)
    return out.stdout.strip()


@pytest.mark.ini("[TForm1]\nMsqDepart_Text=18/12/2026\n")
def test_midnight_rollover_turns_the_window_yellow_and_down(session):
    # The session started the program on the real clock; start it again on a
    # clock of the test's, an hour before midnight however slow the start
    # (timers keep the real pace).
    session.window(MAIN)
    session.app.terminate()
    assert session.wait_exit() == 0
    with open(session.ini_path, "w", encoding="cp1252", newline="\r\n") as f:
        f.write("[TForm1]\nMsqDepart_Text=18/12/2026\n")
    clock = os.path.join(session.folder, "faketime.rc")
    set_clock(clock, 3600)
    session.env = dict(session.env, LD_PRELOAD=faketime_library(),
                       FAKETIME_TIMESTAMP_FILE=clock, FAKETIME_NO_CACHE="1",
                       FAKETIME_DONT_FAKE_MONOTONIC="1", TZ="UTC")
    session.start_app()

    main = session.window(MAIN)
    session.wait_above(main)
    assert pixel(session, main, 5, 175) == "0,255,0", "two days left: lime"
    set_clock(clock, LEAD)

    wait_until(lambda: pixel(session, main, 5, 175) == "255,255,0",
               timeout=20, what="the yellow window after midnight")
    session.wait_above(main, False)
    assert session.title(main) == MAIN
    session.activate(main)
    session.key("alt+q")
    assert session.wait_exit() == 0
    ini = session.read_ini()
    assert "MsqDepart_Text=18/12/2026" in ini


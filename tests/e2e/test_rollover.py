"""Midnight on a real desktop: the program started under libfaketime a few
seconds before midnight, two days before its target date. After midnight the
count drops to one: the window turns yellow and is no longer always on top."""

import os
import subprocess

import pytest

from faketime import faketime_library
from waiting import wait_until

MAIN = "Zolvar !"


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
    # clock that stands just before midnight (timers keep the real pace).
    session.window(MAIN)
    session.app.terminate()
    assert session.wait_exit() == 0
    with open(session.ini_path, "w", encoding="cp1252", newline="\r\n") as f:
        f.write("[TForm1]\nMsqDepart_Text=18/12/2026\n")
    session.env = dict(session.env, LD_PRELOAD=faketime_library(),
                       FAKETIME="@2026-12-16 23:59:53", FAKETIME_DONT_FAKE_MONOTONIC="1",
                       TZ="UTC")
    session.start_app()

    main = session.window(MAIN)
    session.wait_above(main)
    assert pixel(session, main, 5, 175) == "0,255,0", "two days left: lime"

    wait_until(lambda: pixel(session, main, 5, 175) == "255,255,0",
               timeout=20, what="the yellow window after midnight")
    session.wait_above(main, False)
    assert session.title(main) == MAIN
    session.activate(main)
    session.key("alt+q")
    assert session.wait_exit() == 0
    ini = session.read_ini()
    assert "MsqDepart_Text=18/12/2026" in ini


"""SIGTERM, SIGINT and SIGHUP at any moment end the program as a loop ended
without a close: the settings are saved without a date check ("Visible=1")
and the exit code is 0, whether the signal comes inside the start-up report,
inside a dialog, after a first signal, or before the loop runs."""

import os
import signal
import time

import pytest

from program import BOX, LABEL3_SPOT, MAIN
from waiting import wait_until


def ini_bytes(session):
    with open(session.ini_path, "rb") as f:
        return f.read()


@pytest.mark.ini("; à garder\n[TForm1]\nMsqDepart_Text=31/04/2031\nLabel1_Caption=Mon titre\n")
def test_sigterm_inside_the_startup_box_saves_and_ends(session):
    session.window(BOX)  # the start-up refresh reports the stored date
    assert session.running()
    session.app.send_signal(signal.SIGTERM)
    assert session.wait_exit() == 0
    raw = ini_bytes(session)
    assert raw.startswith("; à garder\r\n[TForm1]\r\n".encode("cp1252")), raw
    assert b"MsqDepart_Text=31/04/2031\r\n" in raw
    assert b"Label1_Caption=Mon titre\r\n" in raw
    assert b"Visible=1\r\n" in raw


def test_second_signal_inside_the_input_box_ends_too(session):
    main = session.window(MAIN)
    session.wait_above(main)
    session.activate(main)
    x, y = LABEL3_SPOT
    session.tool(["xdotool", "mousemove", "--window", str(main), str(x), str(y)])
    session.tool(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"])
    wait_until(
        lambda: session.tool(["xdotool", "search", "--onlyvisible", "--name", "^Saisie du"],
                             check=False).split(),
        what="the input box")
    session.app.send_signal(signal.SIGHUP)
    session.app.send_signal(signal.SIGINT)
    assert session.wait_exit() == 0
    raw = ini_bytes(session)
    assert b"Visible=1\r\n" in raw
    assert b"Label3_Caption=Date pr\xe9vue pour la Retraite :\r\n" in raw


def catches_sigterm(pid):
    """Whether the process has its SIGTERM handler in place (SigCgt of
    /proc/pid/status); before that, while the program is still being
    loaded, no program can save anything."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1))
    except FileNotFoundError:
        pass
    return False


def test_signal_at_any_moment_of_the_start(session):
    """From the first instant the program can catch it to the shown window:
    always exit code 0, and a file, once there, complete."""
    session.window(MAIN)
    session.app.send_signal(signal.SIGTERM)
    assert session.wait_exit() == 0
    for delay in (0.0, 0.01, 0.03, 0.06, 0.1, 0.15, 0.2, 0.3, 0.5, 0.8):
        if os.path.exists(session.ini_path):
            os.remove(session.ini_path)
        session.start_app()
        wait_until(lambda: catches_sigterm(session.app.pid), interval=0.001,
                   what="the SIGTERM handler")
        time.sleep(delay)
        session.app.send_signal(signal.SIGTERM)
        code = session.wait_exit()
        assert code == 0, (delay, code)
        if os.path.exists(session.ini_path):
            text = session.read_ini()
            for key in ("Flags=", "ShowCmd=", "NormPos=", "Visible=1", "MsqDepart_Text=",
                        "Label3_Caption=", "Label1_Caption="):
                assert key in text, (delay, key, text)


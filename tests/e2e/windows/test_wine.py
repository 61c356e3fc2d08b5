"""zolvar.exe under Wine on a private X display: the main window and its
dates, Enter and the top, the invalid-date box and its beep, the settings
file of a Windows copy (beside it, in Windows-1252, the ten keys), and the
end of the session."""

import signal
import subprocess
from datetime import date

import pytest

from wine_session import HarnessError, WineSession
from program import HELP, KEYS, MAIN
from countdown_flow import correct_and_quit, dismiss_box, type_invalid_date
from dialog_flow import start
from waiting import wait_until
from xserver import die_with_parent, end_process


@pytest.fixture
def session_class():
    return WineSession


TARGET = "[TForm1]\nMsqDepart_Text=15/06/2030\nLabel3_Caption=Fête des mères\n"


def keys_in_file(text):
    return [line.split("=", 1)[0].strip() for line in text.splitlines()
            if "=" in line and not line.startswith("[")]


def start_cover(session, main):
    """An xterm over the main window, to be activated above it."""
    left, top, _, _ = session.frame_rect(main)
    return subprocess.Popen(
        ["xterm", "-title", "cache", "-geometry",
         f"80x30+{max(left - 10, 0)}+{max(top - 10, 0)}"],
        env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=die_with_parent)


@pytest.mark.ini(TARGET)
def test_the_window_shows_today_and_the_target_and_enter_puts_it_on_top(session):
    main = start(session)
    assert session.title(main) == MAIN

    xterm = start_cover(session, main)
    try:
        cover = session.window("cache")
        # Typing takes the window down; the xterm is then activated over it.
        session.activate(main)
        session.key("Home")
        session.type("2")
        session.wait_above(main, False)
        session.activate(cover)
        # Enter puts it back on top, over the active xterm.
        session.activate(main)
        session.key("Return")
        session.wait_above(main)
        session.activate(cover)
        assert session.is_above(main)
        assert session.active_window() == cover
    finally:
        end_process(xterm)

    # What the fields show: the focus is in the target field, which the
    # origin field (today) comes before.
    session.activate(main)
    assert session.field_text() == "25/06/2030"
    session.key("shift+Tab")
    assert session.field_text(other_than="25/06/2030") == date.today().strftime("%d/%m/%Y")
    session.close_window(main)
    assert session.wait_exit() == 0


class BeepSession(WineSession):
    traced = ("user32.MessageBeep",)


def test_an_invalid_date_beeps_and_shows_its_box(zolvar):
    with BeepSession(zolvar) as session:
        main = start(session)
        assert not session.traced_calls("MessageBeep")
        type_invalid_date(session, main)
        # Windows' error sound: MessageBeep(MB_ICONERROR), 0x10.
        beeps = session.traced_calls("MessageBeep")
        assert beeps and all("MessageBeep(00000010)" in call for call in beeps), beeps
        dismiss_box(session)
        correct_and_quit(session, main)


def test_alt_q_writes_the_ten_keys_beside_the_exe_and_the_next_start_restores_them(session):
    main = start(session)
    session.key("Home")
    session.type("01012031")
    session.key("Return")
    session.wait_above(main)
    session.key("alt+q")
    assert session.wait_exit() == 0

    with open(session.ini_path, "rb") as f:
        raw = f.read()
    # The default label, "Date prévue pour la Retraite :".
    assert "prévue".encode("cp1252") in raw, "the label is kept in Windows-1252"
    text = raw.decode("cp1252")
    assert keys_in_file(text) == KEYS
    assert "MsqDepart_Text=01/01/2031" in text.replace(" ", "")

    session.start_app()
    main = start(session)
    assert session.field_text() == "01/01/2031"
    session.key("alt+q")
    assert session.wait_exit() == 0


def end_session(session):
    """Windows' log-off, as Wine gives it: every window is asked, then told."""
    subprocess.run(["wineboot", "--end-session"], env=session.env, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


@pytest.mark.ini(TARGET)
def test_a_log_off_saves_and_ends(session):
    main = start(session)
    session.key("Home")
    session.type("02022032")
    session.key("Return")
    session.wait_above(main)
    end_session(session)
    # Ended by itself (0), or by the session once every window has answered
    # (SIGKILL, as Wine ends a process): never left running, and either way
    # the date typed is in the file.
    assert session.wait_exit() in (0, -signal.SIGKILL)
    assert "MsqDepart_Text=02/02/2032" in session.read_ini().replace(" ", "")



# The Motif decorations Wine gives a window from its Windows styles: the
# system menu (WS_SYSMENU), minimise and maximise (WS_MINIMIZEBOX,
# WS_MAXIMIZEBOX).
MWM_DECOR_MENU, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x10, 0x20, 0x40


def decorations(session, window):
    out = session.tool(["xprop", "-id", str(window), "_MOTIF_WM_HINTS"])
    return int(out.split("=", 1)[1].split(",")[2], 16)


def test_the_help_windows_caption_only_moves(session):
    main = start(session)
    assert decorations(session, main) & MWM_DECOR_MENU, "the main window keeps its system menu"
    session.key("F1")
    help_window = session.window(HELP)
    assert decorations(session, help_window) & (
        MWM_DECOR_MENU | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE) == 0
    session.key("Escape")
    session.wait_gone(HELP)
    session.activate(main)
    session.key("alt+q")
    assert session.wait_exit() == 0


def above_within(session, window, seconds):
    try:
        session.wait_above(window, timeout=seconds)
        return True
    except HarnessError:
        return False


# Wine 8.0's SetWindowPos(hwnd, HWND_TOPMOST, ...) on a window that owns
# another one (the help window, owned by the main window once built) makes
# the owned window topmost and not the owner: WS_EX_TOPMOST, and so
# _NET_WM_STATE_ABOVE, stay off (README, "Windows"). Strict: a Wine that
# mends it makes this test fail, and the mark goes.
@pytest.mark.xfail(raises=AssertionError, strict=True,
                   reason="Wine 8 does not make a window that owns another topmost")
def test_after_the_help_window_enter_puts_it_back_on_top(session):
    main = start(session)
    session.key("F1")
    session.window(HELP)
    session.key("Escape")
    session.wait_gone(HELP)
    xterm = start_cover(session, main)
    try:
        cover = session.window("cache")
        session.activate(main)
        session.key("Return")
        session.activate(cover)
        assert above_within(session, main, 10), "not above the active xterm after Enter"
        assert session.active_window() == cover
    finally:
        end_process(xterm)

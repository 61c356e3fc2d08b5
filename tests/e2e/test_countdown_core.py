"""The countdown core on a real desktop: the main window, the topmost rule
around typing and Enter (seen in the pixels, under an active xterm), the
keys back after a window under it closes, the invalid-date box, and
closing."""

import os
import subprocess

from countdown_flow import correct_and_quit, dismiss_box, type_invalid_date
from dialog_flow import start
from program import BACKGROUND_SPOT, BOX, HELP
from waiting import wait_until
from xserver import die_with_parent, end_process


def test_typing_takes_the_window_down_and_enter_puts_it_back(session):
    main = start(session)
    session.key("Home")
    session.type("1")
    session.wait_above(main, False)
    session.type("5062030")
    assert not session.is_above(main)
    session.key("Return")
    session.wait_above(main)
    assert not session.find_windows(BOX), "a valid date must not raise the error box"
    session.close_window(main)
    assert session.wait_exit() == 0
    assert "MsqDepart_Text=15/06/2030" in session.read_ini().replace(" ", "")


def test_invalid_date_brings_the_error_box(session):
    main = start(session)
    type_invalid_date(session, main)
    assert not session.is_above(main)
    dismiss_box(session)

    # A close request with the bad date is refused with the same box.
    session.close_window(main)
    session.window(BOX)
    assert session.running()
    dismiss_box(session)

    # The focus went back to the field: correct it and leave by "&Quitter".
    correct_and_quit(session, main)


def pixel(session, x, y):
    """The colour on screen at x, y, as ImageMagick names it."""
    path = session.screenshot(os.path.join(session.folder, "screen.png"))
    return session.tool(["convert", path, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"]).strip()


def test_topmost_shows_over_an_active_xterm(session):
    main = start(session)
    left, top, width, height = session.frame_rect(main)
    # A magenta xterm over the whole main window, then given the focus.
    xterm = subprocess.Popen(
        ["xterm", "-title", "cache", "-bg", "magenta", "-geometry",
         f"80x30+{max(left - 10, 0)}+{max(top - 10, 0)}"],
        env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=die_with_parent)
    try:
        cover = session.window("cache")
        spot = (left + width // 2, top + height // 2)
        magenta = ("magenta", "srgb(255,0,255)")

        def shows(on_top):
            def seen():
                colour = pixel(session, *spot)
                return (colour not in magenta) == on_top
            wait_until(seen, timeout=10, what=f"the main window {'over' if on_top else 'under'} the xterm")

        session.activate(cover)
        shows(True)
        # Typing takes the main window down: the active xterm hides it.
        session.activate(main)
        session.key("Home")
        session.type("1")
        session.wait_above(main, False)
        session.activate(cover)
        shows(False)
        # Enter puts it back on top, over the xterm that has the focus.
        session.activate(main)
        session.key("Return")
        session.wait_above(main)
        session.activate(cover)
        shows(True)
    finally:
        end_process(xterm)
    session.close_window(main)
    assert session.wait_exit() == 0



def test_a_click_gives_the_keys_back_after_a_window_under_it_closes(session):
    """The main window on top, the pointer on it: an xterm under it is
    activated, then closed. xfwm4 then names the main window active but
    leaves the focus on its own window, and takes a click or an activation
    as done already: the window must hold the keys after a click (F1 opens
    the help)."""
    main = start(session)
    left, top, _, _ = session.frame_rect(main)
    xterm = subprocess.Popen(
        ["xterm", "-title", "dessous", "-geometry", f"40x10+{left + 20}+{top + 20}"],
        env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=die_with_parent)
    try:
        under = session.window("dessous")
        session.activate(main)
        session.tool(["xdotool", "mousemove", "--window", str(main), "200", "100"])
        session.activate(under)
        assert session.is_above(main)
        session.close_window(under)
        session.wait_gone("dessous")
    finally:
        end_process(xterm)
    session.click(main, *BACKGROUND_SPOT)
    session.wait_focus(main, timeout=10)
    session.key("F1")
    session.window(HELP)
    session.key("Escape")
    session.wait_gone(HELP)
    session.close_window(main)
    assert session.wait_exit() == 0

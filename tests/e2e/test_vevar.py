"""The Vevar window on a real desktop: a double-click on the mascot opens it
centred over the main window, Escape and "B&of !" close it, the main window
goes back on top; with an invalid date only the error box comes."""

import os
import re

import harness

MAIN = "Zolvar !"
VEVAR = "Vevar"
BOX = "Zolvar"
# The mascot's place in the layout, until its first hop 32 seconds in.
MASCOT_CENTRE = (331 + 11, 50 + 16)


def start(session):
    main = session.window(MAIN)
    session.wait_above(main)
    session.activate(main)
    return main


def double_click_mascot(session, main):
    session.click(main, *MASCOT_CENTRE, count=2)


def frame_rect(session, window):
    """(left, top, width, height) of the window with its frame, on screen."""
    info = session.tool(["xwininfo", "-id", str(window)])
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    left, top = value("Absolute upper-left X"), value("Absolute upper-left Y")
    width, height = value("Width"), value("Height")
    extents = session.tool(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
    numbers = [int(n) for n in re.findall(r"\d+", extents.split("=", 1)[-1])] if "=" in extents else []
    el, er, et, eb = numbers if len(numbers) == 4 else (0, 0, 0, 0)
    return left - el, top - et, width + el + er, height + et + eb


def assert_centred(session, main, vevar):
    ml, mt, mw, mh = frame_rect(session, main)
    vl, vt, vw, vh = frame_rect(session, vevar)
    # Halves truncate; allow the window manager a pixel either way.
    assert abs(vl - (ml + (mw - vw) // 2)) <= 1, (ml, mw, vl, vw)
    assert abs(vt - (mt + (mh - vh) // 2)) <= 1, (mt, mh, vt, vh)


def keep_screenshot(session, window, name):
    if os.environ.get("ZOLVAR_E2E_KEEP") == "1":
        session.screenshot(os.path.join(session.folder, name), window, frame=True)


def test_double_click_opens_vevar_and_its_keys_close_it(session):
    main = start(session)
    double_click_mascot(session, main)
    vevar = session.window(VEVAR)
    assert not session.is_above(main), "the main window leaves the top while Vevar is open"
    assert_centred(session, main, vevar)
    keep_screenshot(session, vevar, "vevar.png")

    session.key("Escape")
    session.wait_gone(VEVAR)
    session.wait_above(main)

    # Moved between two openings: centred over the new place.
    session.tool(["xdotool", "windowmove", str(main), "300", "260"])
    session.activate(main)
    double_click_mascot(session, main)
    vevar = session.window(VEVAR)
    assert_centred(session, main, vevar)
    session.key("alt+o")
    session.wait_gone(VEVAR)
    session.wait_above(main)
    assert session.running()


def test_invalid_date_brings_the_box_and_no_vevar(session):
    main = start(session)
    session.key("Home")
    session.type("31042031")
    session.wait_above(main, False)
    double_click_mascot(session, main)
    session.window(BOX)
    assert not session.find_windows(VEVAR)
    session.key("Return")
    session.wait_gone(BOX)
    assert not session.find_windows(VEVAR)
    assert not session.is_above(main)
    assert session.running()


if __name__ == "__main__":
    harness.main(globals())

"""The Vevar window on a real desktop: a double-click on the mascot opens it
centred over the main window, Escape and "B&of !" close it, the main window
goes back on top; with an invalid date only the error box comes."""

import os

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






def keep_screenshot(session, window, name):
    if os.environ.get("ZOLVAR_E2E_KEEP") == "1":
        session.screenshot(os.path.join(session.folder, name), window, frame=True)


def test_double_click_opens_vevar_and_its_keys_close_it(session):
    main = start(session)
    double_click_mascot(session, main)
    vevar = session.window(VEVAR)
    assert not session.is_above(main), "the main window leaves the top while Vevar is open"
    session.assert_centred(main, vevar)
    keep_screenshot(session, vevar, "vevar.png")

    session.key("Escape")
    session.wait_gone(VEVAR)
    session.wait_above(main)

    # Moved between two openings: centred over the new place.
    session.tool(["xdotool", "windowmove", str(main), "300", "260"])
    session.activate(main)
    double_click_mascot(session, main)
    vevar = session.window(VEVAR)
    session.assert_centred(main, vevar)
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


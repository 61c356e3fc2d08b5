"""The Vevar window on a real desktop: a double-click on the mascot opens it
centred over the main window, Escape and "B&of !" close it, the main window
goes back on top; with an invalid date only the error box comes."""

from dialog_flow import close_and_back_on_top, open_close_move_reopen, start
from program import BOX, MASCOT_CENTRE, VEVAR


def double_click_mascot(session, main):
    session.click(main, *MASCOT_CENTRE, count=2)


def test_double_click_opens_vevar_and_its_keys_close_it(session):
    main = start(session)
    vevar, _ = open_close_move_reopen(session, main, VEVAR,
                                      lambda: double_click_mascot(session, main),
                                      lambda: double_click_mascot(session, main),
                                      move_to=(300, 260), screenshot="vevar.png")
    # Moved between two openings: centred over the new place.
    session.assert_centred(main, vevar)
    close_and_back_on_top(session, main, VEVAR, "alt+o")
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


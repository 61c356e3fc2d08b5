"""The countdown core on a real desktop: the main window, the topmost rule
around typing and Enter, the invalid-date box, and closing."""

import harness

MAIN = "Zolvar !"
BOX = "Zolvar"


def start(session):
    """The main window, on top after the start-up refresh, focus in MsqDepart."""
    main = session.window(MAIN)
    session.wait_above(main)
    session.activate(main)
    return main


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
    session.key("Home")
    session.type("31042031")
    session.key("Return")
    box = session.window(BOX)
    assert box != main
    assert not session.is_above(main)
    assert session.running()
    session.key("Return")  # OK
    session.wait_gone(BOX)

    # A close request with the bad date is refused with the same box.
    session.close_window(main)
    session.window(BOX)
    assert session.running()
    session.key("Return")
    session.wait_gone(BOX)

    # The focus went back to the field: correct it and leave by "&Quitter".
    session.activate(main)
    session.key("Home")
    session.type("15062030")
    session.key("Return")
    session.wait_above(main)
    session.key("alt+q")
    assert session.wait_exit() == 0


if __name__ == "__main__":
    harness.main(globals())

"""The countdown's steps that the Linux program and zolvar.exe under Wine
share: a date that does not exist brings the error box, OK dismisses it,
and a corrected date lets "&Quitter" end the program."""

from program import BOX

# A target date whose day does not exist, and a good one, as typed.
INVALID_DATE = "31042031"
VALID_DATE = "15062030"


def type_invalid_date(session, main):
    """Types a date that does not exist over the target field and presses
    Enter: the error box comes, the program still runs. Returns the box."""
    session.key("Home")
    session.type(INVALID_DATE)
    session.key("Return")
    box = session.window(BOX)
    assert box != main
    assert session.running()
    return box


def dismiss_box(session):
    """OK on the error box, which goes."""
    session.key("Return")
    session.wait_gone(BOX)


def correct_and_quit(session, main):
    """Back in the main window, a good date and Enter put it on top again;
    "&Quitter" (Alt+Q) ends the program with 0."""
    session.activate(main)
    session.key("Home")
    session.type(VALID_DATE)
    session.key("Return")
    session.wait_above(main)
    session.key("alt+q")
    assert session.wait_exit() == 0

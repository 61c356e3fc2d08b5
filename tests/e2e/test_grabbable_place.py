"""A restored place is always grabbable, judged on the whole outer frame that
the window manager draws: off the screen or with its title bar partly off,
the window comes back whole; a wholly visible place never moves."""

from program import MAIN
from waiting import wait_until

WIDTH, HEIGHT = 1024, 768  # the harness's screen

CASES = [
    # (stored NormPos, the frame's corner where it stays, or None: whole on
    # screen); CORNER: the frame touching the bottom-right corner exactly,
    # by the size of the window manager's frame.
    ("300,200,672,404", (300, 200)),
    ("CORNER", "CORNER"),
    ("5000,5000", None),
    ("-5000,300", None),
    ("900,100", None),  # title bar runs past the right edge
    ("100,-10", None),  # title bar above the top edge
    # The title bar on screen is enough to grab the window: it stays.
    ("100,700", (100, 700)),
]
# Window managers that pull a window partly off the screen back whole onto
# it themselves, whatever the program asks.
PULL_ON_SCREEN = {"xfwm4", "metacity", "kwin_x11"}


def check(session, place, expected):
    main = session.window(MAIN)
    session.wait_above(main)

    def settled():
        left, top, width, height = session.frame_rect(main)
        inside = (left >= 0 and top >= 0 and left + width <= WIDTH
                  and top + height <= HEIGHT)
        if expected is not None:
            return (left, top) == expected
        return inside
    wait_until(settled, what=f"the frame restored from {place} where it can be grabbed")
    frame = session.frame_rect(main)
    assert frame[2] >= 370 and frame[3] > 183, f"the decoration counts: {frame}"


def test_each_stored_place(session):
    # One session per place would start openbox seven times: the program is
    # started again in the same one instead, each time once it is up.
    main = session.window(MAIN)
    session.wait_above(main)
    width, height = session.frame_rect(main)[2:]
    corner = (WIDTH - width, HEIGHT - height)
    for place, expected in CASES:
        if place == "CORNER":
            place, expected = f"{corner[0]},{corner[1]}", corner
        if (session.wm in PULL_ON_SCREEN and expected is not None
                and (expected[0] + width > WIDTH or expected[1] + height > HEIGHT)):
            expected = None
        session.app.terminate()
        session.wait_exit()
        with open(session.ini_path, "w", encoding="cp1252", newline="\r\n") as f:
            f.write(f"[TForm1]\nNormPos={place}\n")
        session.start_app()
        try:
            check(session, place, expected)
        except AssertionError as error:
            raise AssertionError(f"NormPos={place}: {error}") from None


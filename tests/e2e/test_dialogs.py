"""The help window and the input box on a real desktop: F1 opens the help
centred over the main window and Escape closes it, the main window goes back
on top; double-clicks on the date label and on the background edit the label
and the title, shown as typed and kept in the settings file."""

from dialog_flow import close_and_back_on_top, keep_screenshot, open_close_move_reopen, start
from program import (BACKGROUND_SPOT, HELP, HELP_BUTTON, LABEL3_SPOT, LABEL_BOX, MASCOT_CENTRE,
                     TITLE_BOX, VEVAR)
from waiting import HarnessError, wait_until
from xqueries import exact_title


def title_pattern(title):
    """xdotool reads the old WM_NAME, in which Qt leaves the UTF-8 bytes of
    the title, and converts them as its locale decides: an accented letter
    is matched as a short run of anything but a blank."""
    pattern = ""
    for c in title:
        if ord(c) < 128:
            pattern += exact_title(c)[1:-1]
        else:
            pattern += "[^ ]+"
    return "^" + pattern + "$"


def find(session, title):
    out = session.tool(["xdotool", "search", "--onlyvisible", "--name", title_pattern(title)],
                       check=False)
    return [int(line) for line in out.split()]


def window(session, title):
    return wait_until(lambda: find(session, title), what=f"a window titled {title!r}")[0]


def wait_gone(session, title):
    wait_until(lambda: not find(session, title), what=f"{title!r} to close")


def double_click(session, window, spot):
    x, y = spot
    session.tool(["xdotool", "mousemove", "--window", str(window), str(x), str(y)])
    session.tool(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"])


def test_f1_opens_the_help_centred_and_escape_closes_it(session):
    main = start(session)
    # Later openings leave the help where it was, even after the main
    # window has moved; Shift+F1 opens it as F1 does.
    help_window, place = open_close_move_reopen(session, main, HELP,
                                                lambda: session.key("F1"),
                                                lambda: session.key("shift+F1"),
                                                move_to=(40, 40), screenshot="help.png")
    assert session.frame_rect(help_window)[:2] == place
    close_and_back_on_top(session, main, HELP, "Return")
    assert session.running()


def test_label_and_title_edits_show_and_keep_the_typed_text(session):
    main = start(session)
    double_click(session, main, LABEL3_SPOT)
    box = window(session, LABEL_BOX)
    assert not find(session, TITLE_BOX)
    session.assert_centred(main, box)
    # The old label is selected in the field: typing replaces it.
    session.type("  Mon départ :  ")
    keep_screenshot(session, box, "label_box.png")
    session.key("Return")
    wait_gone(session, LABEL_BOX)
    session.wait_above(main)

    session.activate(main)
    double_click(session, main, BACKGROUND_SPOT)
    window(session, TITLE_BOX)
    session.type("<b>x</b> [*]")
    keep_screenshot(session, window(session, TITLE_BOX), "title_box.png")
    session.key("Return")
    wait_gone(session, TITLE_BOX)
    main = session.window("<b>x</b> [*]")
    session.wait_above(main)

    session.activate(main)
    session.key("alt+q")
    assert session.wait_exit() == 0
    ini = session.read_ini()
    assert "Label3_Caption=Mon départ :" in ini, ini
    assert "Label1_Caption=<b>x</b> [*]" in ini, ini


OPENINGS = 10


def centre_over(session, main, size):
    """Where a frame of this size stands centred over the main window's."""
    ml, mt, mw, mh = session.frame_rect(main)
    return ml + int((mw - size[0]) / 2), mt + int((mh - size[1]) / 2)


def openings(session, main, title, opening, expected_place):
    """Opens a dialog OPENINGS times with the mouse, each time waits for its
    frame at expected_place(i, frame) (None: where the first one stood),
    and closes it through the window manager where it offers a close. Returns the window ids."""
    ids, first = [], None
    for i in range(OPENINGS):
        opening(i)
        dialog = window(session, title)
        want = lambda frame: (expected_place(i, frame) if expected_place(i, frame) is not None
                              else first[:2])
        try:
            frame = wait_until(
                lambda: (lambda f: f if f[:2] == want(f) else None)(session.frame_rect(dialog)),
                timeout=5, what="the frame at its place")
        except HarnessError:
            frame = session.frame_rect(dialog)
            raise AssertionError(f"{title!r}, opening {i + 1}: frame {frame}, "
                                 f"main {session.frame_rect(main)}, wanted {want(frame)}")
        first = first or frame
        ids.append(dialog)
        # KWin offers no close on these windows: Escape there.
        if "_NET_WM_ACTION_CLOSE" in session.atoms(dialog, "_NET_WM_ALLOWED_ACTIONS"):
            session.close_window(dialog)
        else:
            session.key("Escape")
        wait_gone(session, title)
    return ids


def test_each_dialog_is_one_window_that_keeps_its_place(session):
    """Ten openings of each dialog: always the same X window, at the same
    place; centred exactly with its own frame the first time (the help and
    the input box) or every time (Vevar, also after the main window moved).
    A close by the window manager hides it as the program's own close does."""
    main = start(session)
    # Vevar first, while the mascot stands at its first place (each closing
    # gives it 32 seconds more).
    def open_vevar(i):
        if i == OPENINGS // 2:
            before = session.frame_rect(main)
            session.tool(["xdotool", "windowmove", str(main), "60", "50"])
            wait_until(lambda: session.frame_rect(main) != before,
                       what="the main window to move")
        double_click(session, main, MASCOT_CENTRE)
    ids = openings(session, main, VEVAR, open_vevar,
                   lambda i, frame: centre_over(session, main, frame[2:]))
    assert len(set(ids)) == 1, [hex(i) for i in ids]

    def first_centred(i, frame):
        return centre_over(session, main, frame[2:]) if i == 0 else None
    ids = openings(session, main, LABEL_BOX,
                   lambda i: double_click(session, main, LABEL3_SPOT), first_centred)
    assert len(set(ids)) == 1, [hex(i) for i in ids]
    ids = openings(session, main, HELP,
                   lambda i: session.click(main, *HELP_BUTTON), first_centred)
    assert len(set(ids)) == 1, [hex(i) for i in ids]
    assert session.running()


"""The flow the small windows share on a real desktop: the main window on
top with the focus, a dialog opened over it, closed, and opened again after
the main window has moved."""

import os

from program import MAIN


def start(session):
    """The main window, on top after the start-up refresh, and active."""
    main = session.window(MAIN)
    session.wait_above(main)
    session.activate(main)
    return main


def keep_screenshot(session, window, name):
    if os.environ.get("ZOLVAR_E2E_KEEP") == "1":
        session.screenshot(os.path.join(session.folder, name), window, frame=True)


def close_and_back_on_top(session, main, title, key):
    """Closes the dialog by `key` and waits for the main window on top again."""
    session.key(key)
    session.wait_gone(title)
    session.wait_above(main)


def open_close_move_reopen(session, main, title, open_first, open_again, move_to, screenshot):
    """Opens the dialog titled `title` by open_first(): the main window leaves
    the top and the dialog stands centred over it. Escape closes it and the
    main window comes back on top; the main window is then moved to
    `move_to` and the dialog opened again by open_again(). ZOLVAR_E2E_KEEP=1
    keeps a picture of the first opening as `screenshot`. Returns the
    reopened dialog and where the first opening's frame stood."""
    open_first()
    dialog = session.window(title)
    assert not session.is_above(main), f"the main window leaves the top while {title} is open"
    session.assert_centred(main, dialog)
    place = session.frame_rect(dialog)[:2]
    keep_screenshot(session, dialog, screenshot)
    close_and_back_on_top(session, main, title, "Escape")

    session.tool(["xdotool", "windowmove", str(main), *map(str, move_to)])
    session.activate(main)
    open_again()
    return session.window(title), place

"""The title bars of the three secondary windows on a real desktop: the help
window, the input box and the Vevar window ask the window manager for a
border and a title only (Motif hints, a utility window) and offer no
maximise; where the window manager offers minimise all the same (openbox
does), a minimised window comes back at once with the main window. The main
window keeps its minimise, and the worm as its icon (_NET_WM_ICON). Run
under another window manager (--wm), the script also checks what that one
must not offer, and prints what it does."""

import re

from program import HELP, LABEL3_SPOT, LABEL_BOX, MAIN, MASCOT_CENTRE, VEVAR, name_pattern
from waiting import HarnessError, wait_until

# _MOTIF_WM_HINTS: flags (functions 1, decorations 2), functions, decorations.
HINT_DECORATIONS = 0x2
DECOR_BORDER, DECOR_TITLE = 0x2, 0x8
FUNC_ALL, FUNC_MINIMIZE, FUNC_MAXIMIZE = 0x1, 0x8, 0x10


def motif_hints(session, window):
    out = session.tool(["xprop", "-id", str(window), "_MOTIF_WM_HINTS"], check=False)
    if "=" not in out:
        return None
    return [int(n, 16) for n in re.findall(r"0x[0-9a-fA-F]+", out.split("=", 1)[1])]


# What each window manager must not offer on the secondary windows, beyond
# maximising (none does). openbox honours no hint but the decorations; xfwm4
# keeps close and shade whatever the hints and type say.
NOT_OFFERED = {
    "kwin_x11": {"MINIMIZE", "CLOSE", "RESIZE", "FULLSCREEN"},
    "metacity": {"MINIMIZE", "CLOSE", "RESIZE", "FULLSCREEN"},
    "xfwm4": {"MINIMIZE", "RESIZE", "MAXIMIZE_HORZ"},
    "openbox": {"RESIZE", "FULLSCREEN"},
}


def allowed_actions(session, window):
    return session.atoms(window, "_NET_WM_ALLOWED_ACTIONS")


def wm_state(session, window):
    """'Normal', 'Iconic' or 'Withdrawn' as the window manager set it."""
    out = session.tool(["xprop", "-id", str(window), "WM_STATE"], check=False)
    found = re.search(r"window state:\s*(\w+)", out)
    return found.group(1) if found else ""


def assert_title_bar_only(session, main, window, name):
    hints = motif_hints(session, window)
    assert hints and len(hints) >= 3, (name, hints)
    flags, functions, decorations = hints[:3]
    assert flags & HINT_DECORATIONS, (name, hints)
    assert decorations == DECOR_BORDER | DECOR_TITLE, (name, hints)
    assert not functions & (FUNC_ALL | FUNC_MINIMIZE | FUNC_MAXIMIZE), (name, hints)
    # The window manager has managed the window once it lists its actions.
    actions = wait_until(lambda: allowed_actions(session, window),
                         what=f"the actions offered for {name}")
    assert not {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"} & actions, \
        (name, actions)
    offered = sorted(a.replace("_NET_WM_ACTION_", "") for a in actions)
    print(f"{session.wm}: {name} offers {' '.join(offered)}")
    assert not NOT_OFFERED.get(session.wm, set()) & set(offered), (session.wm, name, offered)

    # Asked to maximise (fluxbox lets the user), the window goes back to its
    # own size and place.
    frame = session.frame_rect(window)
    session.tool(["wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz"])
    maximised = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
    try:
        wait_until(lambda: maximised & session.wm_state(window)
                   or session.frame_rect(window) != frame, timeout=1)
    except HarnessError:
        pass  # refused
    wait_until(lambda: not maximised & session.wm_state(window)
               and session.frame_rect(window) == frame,
               what=f"{name} back at {frame}, not {session.frame_rect(window)}")

    if "_NET_WM_ACTION_MINIMIZE" not in actions:
        return
    # openbox offers minimise whatever the hints say, and takes the main
    # window along: both must come back on screen by themselves.
    session.tool(["xdotool", "windowminimize", str(window)])
    try:
        wait_until(lambda: wm_state(session, window) != "Normal", timeout=2,
                   what=f"{name} to be minimised")
    except HarnessError:
        pass  # back already, or never gone
    wait_until(lambda: wm_state(session, window) == "Normal"
               and wm_state(session, main) == "Normal",
               what=f"{name} and the main window back on screen")


def find_one(session, pattern):
    def found():
        out = session.tool(["xdotool", "search", "--onlyvisible", "--name", pattern],
                           check=False)
        return [int(line) for line in out.split()]
    return wait_until(found, what=f"a window matching {pattern!r}")[0]


def test_secondary_windows_have_a_title_only_and_stay_on_screen(session):
    main = session.window(MAIN)
    session.wait_above(main)
    main_actions = wait_until(lambda: allowed_actions(session, main),
                              what="the actions offered for the main window")
    assert "_NET_WM_ACTION_MINIMIZE" in main_actions, main_actions

    session.activate(main)
    session.key("F1")
    help_window = session.window(HELP)
    assert_title_bar_only(session, main, help_window, HELP)
    session.key("Escape")
    session.wait_gone(HELP)
    session.wait_above(main)

    session.activate(main)
    session.click(main, *LABEL3_SPOT, count=2)
    # The caption holds an accented letter: xdotool reads it in the old
    # WM_NAME, so match around it.
    box = find_one(session, name_pattern(LABEL_BOX))
    assert_title_bar_only(session, main, box, "input box")
    session.key("Escape")
    wait_until(lambda: session.is_above(main), what="the input box to close")

    session.activate(main)
    session.click(main, *MASCOT_CENTRE, count=2)
    vevar = session.window(VEVAR)
    assert_title_bar_only(session, main, vevar, VEVAR)
    session.key("Escape")
    session.wait_gone(VEVAR)
    session.wait_above(main)
    assert session.running()



def net_wm_icons(session, window):
    """The sizes of _NET_WM_ICON, each as (side, side, [ARGB words])."""
    out = session.tool(["xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c",
                        " $0+", "_NET_WM_ICON"], check=False)
    words = [int(n) for n in re.findall(r"\d+", out.split("_NET_WM_ICON", 1)[-1])]
    icons = []
    while len(words) >= 2:
        width, height = words[0], words[1]
        icons.append((width, height, words[2:2 + width * height]))
        words = words[2 + width * height:]
    return icons


def test_the_main_window_shows_the_worm_as_its_icon(session):
    main = session.window(MAIN)
    icons = wait_until(lambda: net_wm_icons(session, main), what="the main window's icon")
    assert {16, 32, 48} <= {width for width, _, _ in icons}, [i[:2] for i in icons]
    for width, height, pixels in icons:
        assert width == height and len(pixels) == width * height, (width, height, len(pixels))
        opaque = [((p >> 16) & 255, (p >> 8) & 255, p & 255) for p in pixels if p >> 24 > 200]
        green = [c for c in opaque if c[1] > 150 and c[0] < 80 and c[2] < 80]
        red = [c for c in opaque if c[0] > 150 and c[0] > 2 * max(c[1], c[2])]
        corners = [pixels[0], pixels[width - 1], pixels[-width], pixels[-1]]
        # The worm: a green body standing in the middle, its red mouth, and
        # the corners see-through.
        assert len(green) > width * height // 8, (width, len(green))
        assert red, width
        assert all(p >> 24 == 0 for p in corners), (width, corners)

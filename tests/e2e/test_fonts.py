"""The windows' texts on a desktop whose only sans-serif is DejaVu Sans (what
a fresh Debian without Liberation has): fontconfig is given a private
configuration that sees the DejaVu folder alone. The target date's first
digit and the Vevar bubble's "!" must be on screen, and the labels inside
their layout boxes; every window's screenshot is kept with ZOLVAR_E2E_KEEP=1.
"""

import os
import subprocess

import pytest

import harness
from program import HELP, LABEL_BOX, MAIN, MASCOT_CENTRE, VEVAR, name_pattern
from waiting import wait_until

# xdotool matches the old WM_NAME, where an accented letter may not read
# back as typed: the box's title up to its first one.
BOX_PATTERN = name_pattern(LABEL_BOX)
DEJAVU = "/usr/share/fonts/truetype/dejavu"

BLUE = (0, 0, 255)
WHITE = (255, 255, 255)
YELLOW = (255, 255, 0)

# Layout boxes, in client coordinates: left, top, width, height.
MSQ_DATE = (13, 30, 83, 24)
MSQ_DEPART = (13, 85, 83, 24)
LABEL2 = (13, 6, 101, 16)
LABEL3 = (13, 63, 205, 16)
OUILLE = (81, 13, 40, 16)


class DejaVuOnly(harness.Session):
    """A session whose program sees DejaVu's fonts and no others."""

    def start_app(self):
        conf = os.path.join(self.folder, "fonts.conf")
        if not os.path.exists(conf):
            with open(conf, "w", encoding="utf-8") as f:
                f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                        f"<fontconfig><dir>{DEJAVU}</dir>"
                        f"<cachedir>{os.path.join(self.folder, 'fontcache')}</cachedir>"
                        # The system's rules (aliases, hinting) without its folders.
                        '<include ignore_missing="yes">/etc/fonts/conf.d</include>'
                        "</fontconfig>\n")
            self.env["FONTCONFIG_FILE"] = conf
        return super().start_app()


@pytest.fixture
def session_class():
    return DejaVuOnly


class Picture:
    """A window's screenshot, its pixels read through ImageMagick."""

    def __init__(self, session, window, name):
        self.path = session.screenshot(os.path.join(session.folder, name), window)
        size = subprocess.run(["identify", "-format", "%w %h", self.path], capture_output=True,
                              text=True, check=True, timeout=30).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["convert", self.path, "-depth", "8", "rgb:-"],
                                   capture_output=True, check=True, timeout=30).stdout

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def ink(self, x, y, background, ink=BLUE):
        """How much of the pixel the ink covers, from 0 to 1."""
        p = self.pixel(x, y)
        spans = [(p[c] - background[c]) / (ink[c] - background[c])
                 for c in range(3) if ink[c] != background[c]]
        return max(0.0, min(1.0, sum(spans) / len(spans)))

    def ink_columns(self, box, background, rows=None, strength=0.5):
        """The columns of the box where some pixel is mostly ink."""
        left, top, width, height = box
        ys = rows or range(top, top + height)
        return [x for x in range(left, left + width)
                if any(self.ink(x, y, background) > strength for y in ys)]


def fonts_seen(session):
    out = subprocess.run(["fc-list", ":", "family"], env=session.env, capture_output=True,
                         text=True, check=True, timeout=30).stdout
    assert "DejaVu Sans" in out and "Liberation" not in out, out
    match = subprocess.run(["fc-match", "sans-serif"], env=session.env, capture_output=True,
                           text=True, check=True, timeout=30).stdout
    assert "DejaVu" in match, match


def check_date_field(picture, box, what):
    left, top, width, height = box
    # The field's frame and margin: the text starts two pixels inside the
    # one-pixel frame. A scrolled text is cut at the frame, and its ink
    # reaches it.
    rows = range(top + 3, top + height - 3)
    columns = picture.ink_columns((left + 1, top, width - 2, height), WHITE, rows)
    assert columns, f"no text in {what}"
    assert columns[0] >= left + 3, f"{what} is cut on the left (ink from x={columns[0]})"


def check_label(picture, box, what):
    left, top, width, height = box
    # The window's colour (lime or yellow, by the count) just left of it.
    background = picture.pixel(left - 4, top + height // 2)
    # A label grows with its text: one too wide runs on past its box, into
    # the next 30 columns of bare window (the clock stands further right).
    columns = picture.ink_columns((left, top, width + 30, height), background)
    assert columns, f"no text in {what}"
    assert columns[-1] < left + width, f"{what} goes out of its box (to x={columns[-1]})"


def test_dejavu_only_nothing_is_clipped(session):
    fonts_seen(session)
    main = session.window(MAIN)
    session.wait_above(main)
    session.activate(main)
    session.wait_focus(main)
    picture = Picture(session, main, "main.png")
    check_date_field(picture, MSQ_DATE, "the date of origin")
    check_date_field(picture, MSQ_DEPART, "the target date")
    check_label(picture, LABEL2, "Nous sommes le")
    check_label(picture, LABEL3, "the target date's label")

    session.click(main, *MASCOT_CENTRE, count=2)
    vevar = session.window(VEVAR)
    session.wait_focus(vevar)
    picture = Picture(session, vevar, "vevar.png")
    # "Ouille !": the last stroke is the "!", narrow, after the space; the
    # bubble's text reaches neither edge of its box.
    columns = picture.ink_columns(OUILLE, YELLOW)
    assert columns, "no text in the bubble"
    runs = []
    for x in columns:
        if runs and x == runs[-1][-1] + 1:
            runs[-1].append(x)
        else:
            runs.append([x])
    left, _, width, _ = OUILLE
    assert len(runs) >= 2 and len(runs[-1]) <= 3 and runs[-1][0] - runs[-2][-1] > 2, \
        f"the bubble's \"!\" is missing: ink runs {runs}"
    assert columns[0] > left and columns[-1] < left + width - 1, \
        f"the bubble's text touches its edges: {columns[0]}..{columns[-1]}"
    session.key("Escape")
    session.wait_gone(VEVAR)

    # The other two windows, for the eye (kept with ZOLVAR_E2E_KEEP=1).
    session.activate(main)
    session.wait_focus(main)
    session.key("F1")
    help_window = session.window(HELP)
    session.wait_focus(help_window)
    Picture(session, help_window, "help.png")
    session.key("Escape")
    session.wait_gone(HELP)
    session.activate(main)
    session.wait_focus(main)
    session.click(main, LABEL3[0] + 20, LABEL3[1] + 8, count=2)
    def boxes():
        return session.tool(["xdotool", "search", "--onlyvisible", "--name", BOX_PATTERN],
                            check=False).split()

    box = int(wait_until(boxes, what="the input box")[0])
    session.wait_focus(box)
    Picture(session, box, "input_box.png")
    session.key("Escape")
    wait_until(lambda: not boxes(), what="the input box to close")

    session.close_window(main)
    assert session.wait_exit() == 0


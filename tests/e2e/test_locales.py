"""The program under locales whose short date is not plain digits and one
separator: Arabic of Egypt, whose format sets right-to-left marks beside its
"/", and others (Qt reads the locale's name from LC_ALL; glibc needs no such
locale). The stored date is valid at start, a date typed in Latin digits is
valid, the window closes, and the settings file holds the date with the
field's separator, which Windows-1252 holds. A date pasted as Arabic of
Egypt writes it, with a right-to-left mark before each "/", takes its
places as the same date without them."""

import subprocess

import pytest

import harness
from check_package import close_without_box
from program import BOX, MAIN
from waiting import wait_until
from xserver import die_with_parent


# Locales whose short date differs from French: right-to-left marks (Arabic),
# year first (Persian, Japanese, Hungarian's "2026. 12. 16."), dots (Hebrew,
# German); and the separator the fields and the file use.
LOCALES = [("ar_EG.UTF-8", "/"), ("fa_IR.UTF-8", "/"), ("he_IL.UTF-8", "."),
           ("hu_HU.UTF-8", "."), ("ja_JP.UTF-8", "/"), ("de_DE.UTF-8", ".")]


@pytest.fixture(params=LOCALES, ids=[name for name, _ in LOCALES])
def locale(request):
    return request.param


@pytest.fixture
def session_class(locale):
    class InLocale(harness.Session):
        def start_app(self):
            self.env["LC_ALL"] = locale[0]
            return super().start_app()
    return InLocale


@pytest.mark.ini("[TForm1]\nMsqDepart_Text=15/01/2027\n")
def test_typed_dates_are_valid_and_the_window_closes(session, locale):
    sep = locale[1].encode()
    main = session.window(MAIN)
    # On top only after a refresh that found both dates valid: no box.
    session.wait_above(main)
    assert not session.find_windows(BOX)
    session.activate(main)
    # The focus is on the target date, its caret on the day's first digit.
    session.type("16122026")
    session.key("alt+q")
    assert session.wait_exit() == 0
    assert not session.find_windows(BOX)
    raw = open(session.ini_path, "rb").read()
    assert b"\r\nMsqDepart_Text=16" + sep + b"12" + sep + b"2026\r\n" in raw, raw


@pytest.mark.parametrize("locale", [("ar_EG.UTF-8", "/")], ids=["ar_EG.UTF-8"])
@pytest.mark.ini("[TForm1]\nMsqDepart_Text=01/04/2001\n")
def test_a_date_pasted_with_direction_marks(session, locale):
    pasted = "15\u200f/06\u200f/2031"
    main = session.window(MAIN)
    session.wait_above(main)
    # xclip keeps the clipboard until the display ends; ended with the session.
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=session.env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    session._helpers.append(owner)
    owner.stdin.write(pasted.encode())
    owner.stdin.close()
    wait_until(lambda: session.tool(["xclip", "-o", "-selection", "clipboard"], check=False)
               == pasted, what="the clipboard to hold the date")
    session.activate(main)
    # Over the stored date, the caret on the day's first digit.
    session.key("ctrl+v")
    close_without_box(session, main, "alt+q")
    raw = open(session.ini_path, "rb").read()
    assert b"\r\nMsqDepart_Text=15/06/2031\r\n" in raw, raw

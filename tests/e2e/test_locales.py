"""The program under a locale whose short date is not digits and one plain
separator: Arabic of Egypt, whose format sets right-to-left marks beside its
"/" (Qt reads the locale's name from LC_ALL; glibc needs no Arabic locale).
The stored date is shown and valid at start, a date typed in Latin digits is
valid, the window closes, and the settings file holds the date as
Windows-1252 can: "/" between day, month and year."""

import pytest

import harness

MAIN = "Zolvar !"
BOX = "Zolvar"


class ArabicLocale(harness.Session):
    def start_app(self):
        self.env["LC_ALL"] = "ar_EG.UTF-8"
        return super().start_app()


@pytest.fixture
def session_class():
    return ArabicLocale


@pytest.mark.ini("[TForm1]\nMsqDepart_Text=15/01/2027\n")
def test_arabic_locale_takes_typed_dates_and_closes(session):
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
    assert b"\r\nMsqDepart_Text=16/12/2026\r\n" in raw, raw

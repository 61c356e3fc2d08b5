"""What a blind user of an English desktop hears: Orca in en_US, the program
under LANG=en_US.UTF-8. The count at start in English, the Tab walk through
the buttons to the first date field, an English voice, and no word of the
program's French anywhere in the speech."""

import datetime
import re

import pytest

import orca_session

DAYS = 1000
TODAY = datetime.date.today()
TARGET = (TODAY + datetime.timedelta(days=DAYS)).strftime("%d/%m/%Y")
TITLE = "Zolvar!"
COUNT = re.compile(r"^(-?\d+) days? to go until D-day \.\.\.$")
# Words of the program's French texts that its English never says.
FRENCH = ("jour", "Actualiser", "Quitter", "Aide", "Info-bulle", "Nous sommes", "Compte",
          "Libellé", "Horloge", "Mascotte", "fenêtre")


@pytest.fixture
def session_class():
    return orca_session.EnglishOrcaSession


def is_count(text):
    # The day may turn while the test runs.
    match = COUNT.match(text)
    return bool(match) and int(match.group(1)) in (DAYS, DAYS - 1)


@pytest.mark.ini(f"[TForm1]\r\nMsqDepart_Text={TARGET}\r\n")
def test_an_english_user_hears_english(session):
    session.window(TITLE)
    session.wait_spoken(is_count, what="the count at start, in English")
    languages = session.speech_languages()
    assert languages and all(lang.lower().startswith("en") for lang in languages), languages

    session.say(["Tab"], lambda u: u.startswith("Refresh"), "Refresh")
    session.say(["Tab"], lambda u: u.startswith("Quit"), "Quit")
    session.say(["Tab"], lambda u: u.startswith("Help"), "Help")
    mark = session.say(["Tab"], lambda u: u.rstrip(".") == TODAY.strftime("%d/%m/%Y"),
                       "today's date after a Tab forward")
    assert any(u.startswith("Today is") for u in session.speech.utterances(mark))

    session.wait_quiet()
    heard = session.speech.utterances(0)
    french = [u for u in heard if any(word in u for word in FRENCH)]
    assert not french, french

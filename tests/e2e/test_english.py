"""The program under an English locale (LANG=en_US.UTF-8): its windows speak
English, a date typed and Enter count without a box, Alt+Q (the "&Quit"
button) closes it, and the settings file holds the date and the texts, the
English defaults while the user has stored none and the user's own texts
whatever their language. ZOLVAR_E2E_KEEP=1 keeps a picture of the window."""

import pytest

import harness
from dialog_flow import keep_screenshot
from program import BOX, MAIN

ENGLISH_MAIN = "Zolvar!"
ENGLISH_HELP = "Zolvar Help"


ENGLISH = ({"LANG": "en_US.UTF-8"}, ENGLISH_MAIN)


@pytest.fixture
def language(request):
    """The locale's variables and the main window's title they give."""
    return getattr(request, "param", ENGLISH)


@pytest.fixture
def session_class(language):
    class InLanguage(harness.Session):
        def start_app(self):
            self.env.update(language[0])
            return super().start_app()
    return InLanguage


def start(session, title):
    main = session.window(title)
    session.wait_above(main)
    session.activate(main)
    return main


def test_english_window_counts_and_stores_english_defaults(session):
    main = start(session, ENGLISH_MAIN)
    assert not session.find_windows(MAIN), "no French title beside the English one"
    # The focus is on the target date, its caret on the day's first digit.
    session.type("16122026")
    session.key("Return")
    session.wait_above(main)
    assert not session.find_windows(BOX)
    session.key("F1")
    session.window(ENGLISH_HELP)
    session.key("Escape")
    session.wait_gone(ENGLISH_HELP)
    session.wait_above(main)
    keep_screenshot(session, main, "english.png")
    session.key("alt+q")
    assert session.wait_exit() == 0
    ini = session.read_ini()
    assert "MsqDepart_Text=16/12/2026" in ini
    assert "Label3_Caption=Planned retirement date:" in ini
    assert "Label1_Caption=Zolvar!" in ini


@pytest.mark.ini("[TForm1]\nMsqDepart_Text=15/01/2027\n"
                 "Label3_Caption=Départ en vacances :\nLabel1_Caption=Mon compte\n")
def test_stored_texts_stay_the_users_in_english(session):
    start(session, "Mon compte")
    session.key("alt+q")
    assert session.wait_exit() == 0
    ini = session.read_ini()
    assert "MsqDepart_Text=15/01/2027" in ini
    assert "Label3_Caption=Départ en vacances :" in ini
    assert "Label1_Caption=Mon compte" in ini



# The interface languages as Qt reads them: the first with a translation
# wins, French when none has one.
LANGUAGES = [({"LANG": "C"}, MAIN), ({"LANG": "POSIX"}, MAIN),
             ({"LANG": "de_DE.UTF-8"}, MAIN),
             ({"LANG": "de_DE.UTF-8", "LANGUAGE": "de:en"}, ENGLISH_MAIN),
             ({"LANG": "en_GB.UTF-8", "LC_MESSAGES": "fr_FR.UTF-8"}, MAIN),
             ({"LANG": "fr_FR.UTF-8", "LC_ALL": "en_GB.UTF-8"}, ENGLISH_MAIN)]


@pytest.mark.parametrize("language", LANGUAGES, indirect=True,
                         ids=["-".join(f"{k}={v}" for k, v in env.items())
                              for env, _ in LANGUAGES])
def test_the_first_translated_interface_language_is_chosen(session, language):
    # Nothing stored: the title is the language's default.
    session.close_window(session.window(language[1]))
    assert session.wait_exit() == 0

"""What a blind user hears: Zolvar under Debian's screen reader, Orca, in
French, judged by what Orca speaks (the SPEECH OUTPUT lines of its debug
log, see orca_session.py), keys sent with xdotool as a user types them.

At start: the count, once, and the target date in full; the count on the
braille line (Orca's BRAILLE LINE), and a French voice (the language Orca
sets on speech-dispatcher). Then a forward Tab into each date field, each
said with its date in full; the clock's time reached by flat review, the
count read once there and from the status bar (Orca+KP_Enter twice); Orca's
where-am-I keys never refreshing; the Menu key's menu saying its first entry
at once; the help window telling where its text is; coming back from the
menu and the help without the window's description again; Enter saying the
new count exactly once and showing it on the braille line, then 15 s of
silence, and Orca's notification history holding it. The input box saying
once per attempt that its limit is reached, its braille line holding the
warning until a change gets in. With an invalid stored date: the alert,
once, and no count. Orca started after the program, on a desktop whose
accessibility was off: the window heard as with Orca there first."""

import datetime
import re
import time

import pytest

import orca_session
import program
from clock import clock_texts

DAYS = 1000
TODAY = datetime.date.today()
TARGET = (TODAY + datetime.timedelta(days=DAYS)).strftime("%d/%m/%Y")
TITLE = program.MAIN
COUNT = re.compile(r"^Nombre de jours? avant le jour J = (-?\d+) \.\.\.$")
WINDOW_DESCRIPTION = "Compte les jours qui restent avant le jour J"
LIMIT_REACHED = "Limite de 30 caractères atteinte."


@pytest.fixture
def session_class(request):
    # A test marked late_reader starts Orca itself, after the program.
    if request.node.get_closest_marker("late_reader"):
        return orca_session.LateOrcaSession
    # One marked speak_tooltips has Orca's "speak tooltips" on.
    if request.node.get_closest_marker("speak_tooltips"):
        return orca_session.TooltipOrcaSession
    return orca_session.OrcaSession


def counts(utterances):
    """The counts spoken among the utterances, in order."""
    return [int(m.group(1)) for m in map(COUNT.match, utterances) if m]


def refreshes(session, since):
    """How many new counts the program announced since the mark. Qt waits
    100 ms for Orca to take a key; a key of Orca's own that Orca answers
    later reaches the program too, where KP_Enter must not refresh."""
    shown = re.compile(r"EVENT MANAGER: object:state-changed:showing for \[notification .*\(1, 0, ")
    return sum(bool(shown.search(line)) for line in session.speech.poll()[since:])


def is_count(text):
    # The day may turn while the test runs.
    match = COUNT.match(text)
    return bool(match) and int(match.group(1)) in (DAYS, DAYS - 1)


def date_in_full(date):
    """Orca says a field's text as an utterance of its own, with a full stop."""
    return lambda text: text.rstrip(".") == date


@pytest.mark.ini(f"[TForm1]\r\nMsqDepart_Text={TARGET}\r\n")
def test_what_a_blind_user_hears(session):
    session.window(TITLE)

    # At start, once the window is on screen and active: the window, its
    # description, the target date (where the focus is) in full, the count.
    session.wait_spoken(is_count, what="the count at start")
    start_end = session.speech.mark()
    start = session.speech.utterances(0)
    assert len(counts(start)) == 1, start
    assert any(date_in_full(TARGET)(u) for u in start), start
    assert not any(date_in_full(TARGET[:-1])(u) for u in start), start
    assert sum(WINDOW_DESCRIPTION in u for u in start) == 1, start
    # With the window's hint, today's date, that its description carries
    # once the screen reader is there.
    hint = re.compile(r"Info-bulle : \w+, " + re.escape(TODAY.strftime("%d/%m/%Y")))
    described = [u for u in start if WINDOW_DESCRIPTION in u]
    assert any(hint.search(u) for u in described), described
    # The count reaches a braille display too, as the message Orca flashes
    # (and keeps in its notification history), never as an empty line.
    session.wait_braille(is_count, what="the count on the braille line at start")
    assert "" not in session.speech.braille(0), session.speech.braille(0)
    # The voice is French: the language Orca set on speech-dispatcher.
    languages = session.speech_languages()
    assert languages and all(lang.lower().startswith("fr") for lang in languages), languages

    # A forward Tab into each date field says the field and its date in
    # full (from Aide, the last control, Tab comes back to the first).
    session.say(["Tab"], lambda u: u.startswith("Actualiser"), "Actualiser")
    session.say(["Tab"], lambda u: u.startswith("Quitter"), "Quitter")
    session.say(["Tab"], lambda u: u.startswith("Aide"), "Aide")
    today = TODAY.strftime("%d/%m/%Y")
    mark = session.say(["Tab"], date_in_full(today), "today's date after a Tab forward")
    assert any(u.startswith("Nous sommes le") for u in session.speech.utterances(mark))
    session.say(["Tab"], date_in_full(TARGET), "the target date after a Tab forward")

    # Flat review, line by line from the top: the clock's time is there,
    # and the count once on its line.
    mark = session.wait_quiet()
    session.key("Insert+KP_Home")
    lines = [session.wait_spoken(lambda u: True, since=mark, what="the first line")]
    for _ in range(8):
        if any(t in line for line in lines for t in clock_texts()) and counts(lines):
            break
        mark = session.speech.mark()
        session.key("KP_Page_Up")
        lines.append(session.wait_spoken(lambda u: True, since=mark, what="the next line"))
    assert any(t in line for line in lines for t in clock_texts()), lines
    count_lines = [line for line in lines if "Nombre de jour" in line]
    assert count_lines and all(line.count("Nombre de jour") == 1 for line in count_lines), lines
    session.say(["KP_Subtract"], lambda u: "balayage" in u, "the end of flat review")

    # Orca+KP_Enter twice reads the status bar: the count once, and Orca's
    # keys never refresh the window, however late Orca answers them.
    mark = session.wait_quiet()
    session.key("Insert+KP_Enter", "Insert+KP_Enter")
    session.wait_spoken(lambda u: u.startswith("Compte à rebours barre d"), since=mark,
                        what="the status bar")
    session.wait_spoken(is_count, since=mark, what="the count read from the status bar")
    session.wait_quiet()
    spoken = session.speech.utterances(mark)
    assert len(counts(spoken)) == 1 and refreshes(session, mark) == 0, spoken
    # Where am I, then the detailed one: the target date, and no refresh.
    for presses in (["KP_Enter"], ["KP_Enter", "KP_Enter"]):
        mark = session.say(presses, date_in_full(TARGET), "where am I")
        session.wait_quiet()
        assert refreshes(session, mark) == 0, session.speech.utterances(mark)
        assert not counts(session.speech.utterances(mark)), session.speech.utterances(mark)

    # The Menu key's menu says its first entry at once.
    session.say(["Menu"], lambda u: u.startswith("Modifier le libellé"),
        "the menu's first entry")
    # Back in the window: its name, not its description again.
    session.say(["Escape"], lambda u: u.startswith("Date prévue pour la Retraite"),
        "the focus back in the window after the menu")

    # The help window says where its text is; closing it brings back the
    # window without its description.
    mark = session.say(["F1"], lambda u: "Tab mène au texte de l'aide" in u, "the help's hint")
    session.wait_spoken(lambda u: u.startswith("OK bouton"), since=mark, what="OK")
    session.say(["Escape"], date_in_full(TARGET), "the focus back in the window after the help")
    assert not any(WINDOW_DESCRIPTION in u for u in session.speech.utterances(start_end)), \
        session.speech.utterances(start_end)

    # Enter in the date field: the new count exactly once, then nothing in
    # 15 s (the banner scrolls, the mascot hops, the clock turns silently).
    mark = session.say(["Return"], is_count, "the count after Enter")
    session.wait_braille(is_count, since=mark, what="the count on the braille line after Enter")
    idle = session.wait_quiet()
    time.sleep(15)
    assert session.speech.utterances(idle) == [], session.speech.utterances(idle)
    assert len(counts(session.speech.utterances(mark))) == 1, session.speech.utterances(mark)
    braille = session.speech.braille(mark)
    assert len(counts(braille)) == 1 and "" not in braille, braille
    # Orca's notification history holds it: Orca+N says the last one.
    session.say(["Insert+n"], is_count, "the count from Orca's notification history")
    assert session.running()


@pytest.mark.speak_tooltips
@pytest.mark.ini(f"[TForm1]\r\nMsqDepart_Text={TARGET}\r\n")
def test_a_tooltip_under_the_mouse_is_spoken(session):
    main = session.window(TITLE)
    session.wait_spoken(is_count, what="the count at start")
    mark = session.wait_quiet()
    # Over the date of origin's field (program.py's layout spots).
    session.tool(["xdotool", "mousemove", "--window", str(main), "50", "40"])
    tip = session.wait_spoken(lambda u: "Date d'origine : par défaut" in u, since=mark,
                              what="the field's tooltip")
    assert tip.startswith("infobulle") and "lancement" in tip, tip


def field_line(text):
    """The braille line of the input box's field holding `text` (the
    dialog's name, its loose labels, the field and its text)."""
    return lambda line: line.rstrip().endswith(f" {text} $l")


@pytest.mark.ini(f"[TForm1]\r\nMsqDepart_Text={TARGET}\r\n")
def test_the_input_box_says_its_warning_once_and_brailles_it_while_it_holds(session):
    session.wait_spoken(is_count, what="the count at start")
    session.say(["Menu"], lambda u: u.startswith("Modifier le libellé"), "the menu's first entry")
    session.say(["Return"], lambda u: "30 caractères maximum" in u, "the input box's prompt")
    session.key("ctrl+a", "BackSpace")
    # (28 letters first: typed all at once on a loaded machine, 33 keys
    # flood Orca, which then drops any news but the focused field's.)
    session.type("x" * 28)
    text = "x" * 30
    # Two attempts past the limit, each followed by a deletion and an
    # accepted key.
    for attempt, keys in enumerate((["x"] * 5, ["x"])):
        mark = session.wait_quiet()
        session.type("".join(keys))
        session.wait_spoken(lambda u: LIMIT_REACHED in u, since=mark, what="the limit reached")
        session.wait_quiet()
        # Said once, in French: not again with the dialog's loose labels.
        spoken = session.speech.utterances(mark)
        assert sum(LIMIT_REACHED in u for u in spoken) == 1, spoken
        assert LIMIT_REACHED in session.speech.braille(mark), session.speech.braille(mark)
        for key, changed in (("BackSpace", text[:-1]), ("y", text[:-1] + "y")):
            mark = session.speech.mark()
            session.key(key)
            session.wait_braille(field_line(changed), since=mark, what=f"the field after {key}")
            session.wait_quiet()
            # Orca may show the line once more as the key comes, the text
            # not yet changed; every line of the new text is without it.
            lines = session.speech.braille(mark)
            changed_lines = [line for line in lines if field_line(changed)(line)]
            assert not any(LIMIT_REACHED in line for line in changed_lines), (attempt, key, lines)
            assert LIMIT_REACHED not in lines[-1], (attempt, key, lines)
            assert not any(LIMIT_REACHED in u for u in session.speech.utterances(mark)), \
                session.speech.utterances(mark)
        text = text[:-1] + "y"
    session.say(["Escape"], date_in_full(TARGET), "the focus back in the window after the box")


@pytest.mark.ini("[TForm1]\r\nMsqDepart_Text=31/02/2031\r\n")
def test_an_invalid_stored_date_is_told_as_an_alert(session):
    session.wait_spoken(lambda u: u.startswith("31/02/2031 n'est pas une date valide"),
                        what="the invalid date's alert")
    alert = session.speech.utterances(0)
    assert "alerte Zolvar." in alert, alert
    # OK closes it; the window comes, with no count (there is none).
    mark = session.say(["Return"], lambda u: u.startswith(TITLE), "the main window")
    session.window(TITLE)
    session.wait_quiet()
    spoken = session.speech.utterances(0)
    assert sum(u.startswith("31/02/2031 n'est pas") for u in spoken) == 1, spoken
    assert not counts(spoken), spoken
    assert session.speech.utterances(mark), spoken



@pytest.mark.late_reader
@pytest.mark.ini(f"[TForm1]\r\nMsqDepart_Text={TARGET}\r\n")
def test_a_screen_reader_started_later_hears_the_window(session):
    session.window(TITLE)
    # Accessibility off at the program's start, by the status service and
    # by the root window (where Qt would also find the bus): alone, Qt's
    # bridge would never be found.
    assert session.a11y_status() == (False, False)
    assert not session.bus_address_on_root()
    time.sleep(5)
    session.start_screen_reader()

    # Orca finds the window: its name, its description once, the focused
    # target date in full.
    session.wait_spoken(date_in_full(TARGET), what="the target date once Orca runs")
    session.wait_quiet()
    start = session.speech.utterances(0)
    assert any(u.startswith(TITLE) for u in start), start
    assert sum(WINDOW_DESCRIPTION in u for u in start) == 1, start
    start_end = session.speech.mark()

    # The Tab walk says each control once, a date field with its date in full.
    today = TODAY.strftime("%d/%m/%Y")
    for what, said in (("Actualiser", lambda u: u.startswith("Actualiser")),
                       ("Quitter", lambda u: u.startswith("Quitter")),
                       ("Aide", lambda u: u.startswith("Aide")),
                       ("today's date", date_in_full(today)),
                       ("the target date", date_in_full(TARGET))):
        mark = session.say(["Tab"], said, what)
        session.wait_quiet()
        spoken = session.speech.utterances(mark)
        assert sum(map(said, spoken)) == 1, (what, spoken)

    # Where am I reads the target date in full, and does not refresh.
    mark = session.say(["KP_Enter"], date_in_full(TARGET), "where am I")
    session.wait_quiet()
    assert refreshes(session, mark) == 0, session.speech.utterances(mark)
    # Back from the menu: the window's name and the field, not its
    # description again.
    session.say(["Menu"], lambda u: u.startswith("Modifier le libellé"), "the menu's first entry")
    session.say(["Escape"], lambda u: u.startswith("Date prévue pour la Retraite"),
        "the focus back in the window after the menu")
    session.wait_quiet()
    assert not any(WINDOW_DESCRIPTION in u for u in session.speech.utterances(start_end)), \
        session.speech.utterances(start_end)
    assert session.running()

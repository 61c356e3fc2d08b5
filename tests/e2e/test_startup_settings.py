"""Start-up, closing and the settings file beside the binary, on a real
desktop: the first close creates the file, the next start shows what it holds
at the stored place, a refused close writes nothing, SIGTERM saves."""

import os
import signal

import pytest

from program import BOX, KEYS, MAIN
from waiting import wait_until


def window_titled(session, title):
    """xdotool cannot match non-ASCII titles: find by the ASCII prefix, then
    compare the whole title as the window manager shows it (_NET_WM_NAME)."""
    prefix = title.split("à")[0]
    main = wait_until(
        lambda: [w for w in session.tool(["xdotool", "search", "--onlyvisible", "--name",
                                          "^" + prefix], check=False).split()],
        what=f"a window titled {title!r}")[0]
    assert session.title(int(main)) == title
    return int(main)


def keys_in_order(text):
    lines = [line for line in text.splitlines() if line.strip()]
    assert lines[0] == "[TForm1]", lines
    return [line.split("=", 1)[0] for line in lines[1:]]


def test_first_close_creates_the_file_with_its_ten_keys(session):
    main = session.window(MAIN)
    session.wait_above(main)
    assert not os.path.exists(session.ini_path), "nothing is written before a close"
    session.activate(main)
    session.key("alt+q")
    assert session.wait_exit() == 0
    raw = open(session.ini_path, "rb").read()
    assert b"\r\n" in raw and b"\n\n" not in raw.replace(b"\r\n", b"")
    text = raw.decode("cp1252")
    assert keys_in_order(text) == KEYS
    assert "MsqDepart_Text=01/04/2001" in text
    assert "Label3_Caption=Date prévue pour la Retraite :" in text
    assert "Label1_Caption=" + MAIN in text
    assert "Visible=0" in text


@pytest.mark.ini("[TForm1]\nNormPos=300,200,672,404\nMsqDepart_Text=15/06/2030\n"
                  "Label3_Caption=Départ en voyage :\nLabel1_Caption=Mon compte à rebours\n")
def test_next_start_shows_the_stored_title_at_the_stored_place(session):
    main = window_titled(session, "Mon compte à rebours")
    assert not session.find_windows(MAIN), "the design title is never shown"
    session.wait_above(main)
    assert session.frame_rect(main)[:2] == (300, 200)
    session.close_window(main)
    assert session.wait_exit() == 0
    text = session.read_ini()
    assert "MsqDepart_Text=15/06/2030" in text
    assert "Label3_Caption=Départ en voyage :" in text
    assert "Label1_Caption=Mon compte à rebours" in text
    assert "NormPos=300,200," in text


@pytest.mark.ini("; à garder\n[TForm1]\nMsqDepart_Text=31/04/2031\n")
def test_refused_close_keeps_the_program_and_the_file(session):
    before = open(session.ini_path, "rb").read()
    session.window(BOX)  # the start-up refresh reports the stored date
    session.key("Return")
    session.wait_gone(BOX)
    main = session.window(MAIN)
    assert not session.is_above(main)

    session.close_window(main)
    session.window(BOX)
    session.key("Return")
    session.wait_gone(BOX)
    assert session.running()
    assert open(session.ini_path, "rb").read() == before

    # Corrected, the close goes through and saves.
    session.activate(main)
    session.key("Home")
    session.type("15062030")
    session.key("alt+q")
    assert session.wait_exit() == 0
    after = open(session.ini_path, "rb").read()
    assert after.startswith("; à garder\r\n".encode("cp1252"))
    assert b"MsqDepart_Text=15/06/2030\r\n" in after


@pytest.mark.ini("[Autre]\nclef=valeur\n[TForm1]\nMsqDepart_Text=01/04/2001\n")
def test_sigterm_saves_without_date_check(session):
    main = session.window(MAIN)
    session.wait_above(main)
    session.activate(main)
    session.key("Home")
    session.type("3104")  # 31/04/2001: not a date, saved all the same
    session.wait_above(main, False)
    session.app.send_signal(signal.SIGTERM)
    assert session.wait_exit() == 0
    raw = open(session.ini_path, "rb").read()
    assert raw.startswith(b"[Autre]\r\nclef=valeur\r\n")
    assert b"MsqDepart_Text=31/04/2001\r\n" in raw
    assert b"Visible=1\r\n" in raw


@pytest.mark.ini("[TForm1]\nLabel1_Caption=\n")
def test_empty_stored_title_gives_an_empty_title_bar(session):
    def main_window():
        out = session.tool(["xdotool", "search", "--onlyvisible", "--pid", str(session.app.pid)],
                           check=False)
        return [int(w) for w in out.split()]
    main = wait_until(main_window, what="the main window")[0]
    session.wait_above(main)
    # Qt would name the window after the application ("Zolvar").
    names = session.tool(["xprop", "-id", str(main), "WM_NAME", "_NET_WM_NAME"]).splitlines()
    assert len(names) == 2 and all(" = " in line for line in names), names
    assert [line.split(" = ", 1)[1].strip('"') for line in names] == ["", ""], names
    session.activate(main)
    session.key("alt+q")
    assert session.wait_exit() == 0
    assert "Label1_Caption=\n" in session.read_ini()


@pytest.mark.ini("[TForm1]\nShowCmd=3\nNormPos=300,200,672,404\n")
def test_maximised_show_state_never_moves_the_stored_place(session):
    for cycle in range(3):
        if cycle:
            session.start_app()
        main = session.window(MAIN)
        session.wait_above(main)
        session.close_window(main)
        assert session.wait_exit() == 0
        norm = [line for line in session.read_ini().splitlines() if line.startswith("NormPos=")]
        assert norm and norm[0].startswith("NormPos=300,200,"), (cycle, norm)


"""The end of a desktop session under a real X session manager, xsm: the
program is started by xsm's startup file; SIGTERM on xsm is a shutdown that
allows no interaction, SIGUSR1 a checkpoint, and xsm's own Shutdown dialog a
shutdown that lets the program ask."""

import ctypes
import os
import re
import signal
import struct
import subprocess

import pytest

import harness
from program import BOX, MAIN
from waiting import DEFAULT_TIMEOUT, HarnessError, wait_until
from xserver import die_with_parent

VALID = "[TForm1]\nMsqDepart_Text=15/06/2030\n"
INVALID = "[TForm1]\nMsqDepart_Text=31/04/2031\n"


class XsmSession(harness.Session):
    """A Session whose program is started by xsm from a relative path, as a
    user's startup file may do; its exit code lands in the file exit-code."""

    def start_app(self):
        wrapper = os.path.join(self.folder, "start-zolvar")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\ncd "$(dirname "$0")" && ./zolvar\necho $? > exit-code\n')
        os.chmod(wrapper, 0o755)
        with open(os.path.join(self.env["HOME"], ".xsmstartup"), "w") as f:
            f.write(wrapper + "\n")
        self.app = subprocess.Popen(
            ["xsm"], cwd=self.folder, env=self.env,
            stdout=self._log("xsm.out"), stderr=self._log("xsm.err"),
            start_new_session=True, preexec_fn=die_with_parent)
        return self.app

    def exit_code(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program started by xsm to end; its exit code."""
        path = os.path.join(self.folder, "exit-code")

        def written():
            if os.path.exists(path):
                text = open(path).read().strip()
                return text if text else None
            return None
        return int(wait_until(written, timeout, what="zolvar to end"))

    def ended(self):
        return os.path.exists(os.path.join(self.folder, "exit-code"))

    def client_leader_id(self, window):
        """SM_CLIENT_ID on the window's client leader."""
        out = self.tool(["xprop", "-id", str(window), "WM_CLIENT_LEADER"])
        leader = out.split("#")[-1].strip()
        out = self.tool(["xprop", "-id", leader, "SM_CLIENT_ID"])
        return out.split("=", 1)[1].strip().strip('"') if "=" in out else ""

    def saved_sessions(self):
        """The text of the session files xsm wrote in HOME."""
        home = self.env["HOME"]
        texts = []
        for name in os.listdir(home):
            if name.startswith(".XSM-"):
                path = os.path.join(home, name)
                if os.path.isfile(path):
                    texts.append(open(path, errors="replace").read())
        return "\n".join(texts)


@pytest.fixture
def session_class():
    return XsmSession


class SettingsWrites:
    """Counts the writes that land on the settings file (inotify), so that
    a shutdown's save can be compared with one known single save."""
    CLOSE_WRITE, MOVED_TO = 0x8, 0x80

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        assert self.fd >= 0
        assert self.libc.inotify_add_watch(self.fd, folder.encode(),
                                           self.CLOSE_WRITE | self.MOVED_TO) >= 0
        self.count = 0

    def take(self):
        """The writes since the last call."""
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            data = b""
        while data:
            _, _, _, length = struct.unpack_from("iIII", data)
            name = data[16:16 + length].rstrip(b"\0")
            if name == b"zolvar.ini":
                self.count += 1
            data = data[16 + length:]
        count, self.count = self.count, 0
        return count

    def close(self):
        os.close(self.fd)


def stays_quiet(session, seconds=3.0):
    """No box appears for a while (each poll a chance to catch one)."""
    try:
        wait_until(lambda: session.find_windows(BOX), seconds, what="a box")
    except HarnessError:
        return True
    return False


def start(session):
    main = session.window(MAIN)
    assert session.client_leader_id(main), "registered with the session manager"
    return main


def widgets(session, window):
    """The rectangles (left, top, width, height) of the window's widgets on
    the screen: each Athena widget of xsm is an X window of its own, inside
    the form that lays them out."""
    out = session.tool(["xwininfo", "-tree", "-id", str(window)])
    found = re.findall(r"^\s+0x[0-9a-f]+ .*?\)\s+(\d+)x(\d+)[+-]\d+[+-]\d+\s+([+-]\d+)([+-]\d+)",
                       out, re.MULTILINE)
    rects = [(int(x), int(y), int(w), int(h)) for w, h, x, y in found]

    def holds(outer, inner):
        return (outer != inner and outer[0] <= inner[0] and outer[1] <= inner[1]
                and inner[0] + inner[2] <= outer[0] + outer[2]
                and inner[1] + inner[3] <= outer[1] + outer[3])
    return [r for r in rects if not any(holds(r, other) for other in rects)]


def rows(rects):
    """The widgets by row, top to bottom, each row left to right."""
    by_top = {}
    for rect in rects:
        by_top.setdefault(rect[1], []).append(rect)
    return [sorted(by_top[top]) for top in sorted(by_top)]


def centre(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


def visible_windows(session):
    """The top-level windows on screen, named or not (a menu is not)."""
    out = session.tool(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""],
                       check=False)
    return set(out.split())


def press(session, spot):
    """A click at a spot of the screen."""
    session.tool(["xdotool", "mousemove", *map(str, spot), "mousedown", "1", "mouseup", "1"])


def shutdown_from_xsm(session):
    """xsm's own Shutdown with its dialog's defaults: save type Both,
    interaction Any, which lets the program ask the user."""
    # xsm's window: two rows of two buttons, Shutdown last. Its menu opens
    # while the button is held; "With Checkpoint" is the first of its two
    # entries.
    buttons = rows(widgets(session, session.window("xsm: Default")))
    before = visible_windows(session)
    session.tool(["xdotool", "mousemove", *map(str, centre(buttons[-1][-1])), "mousedown", "1"])
    menu = wait_until(lambda: visible_windows(session) - before, what="xsm's Shutdown menu")
    left, top, width, height = session.frame_rect(int(menu.pop()))
    session.tool(["xdotool", "mousemove", str(left + width // 2), str(top + height // 4),
                  "mouseup", "1"])
    # The dialog: the session's name in the first row's field, the buttons
    # in the last row, "Shutdown" first.
    dialog = session.window("Shutdown")
    layout = rows(widgets(session, dialog))
    session.tool(["xdotool", "mousemove", *map(str, centre(layout[0][-1]))])
    session.tool(["xdotool", "type", "--window", str(dialog), "Default"])
    press(session, centre(layout[-1][0]))


def ends_after_one_save(session, writes):
    """The program ended with 0 after as many writes as one plain close makes."""
    assert session.exit_code() == 0
    assert session.wait_exit() == 0, "xsm ends once every client has gone"
    at_shutdown = writes.take()
    text = session.read_ini()
    assert "MsqDepart_Text=15/06/2030\n" in text
    assert "Visible=0\n" in text, "the save of the shutdown, not of the destruction"
    # One known single save to compare with: a start and a close, no session,
    # from the file as it stood before (a save that changes no byte writes
    # nothing).
    with open(session.ini_path, "w", newline="") as ini:
        ini.write(session.ini_text)
    writes.take()
    harness.Session.start_app(session)
    main = session.window(MAIN)
    session.wait_above(main)
    session.activate(main)
    session.key("alt+q")
    assert session.wait_exit() == 0
    assert at_shutdown == writes.take() > 0


def shutdown_by_sigterm(session):
    """SIGTERM on xsm: a shutdown that allows no interaction."""
    session.app.send_signal(signal.SIGTERM)


@pytest.mark.ini(VALID)
@pytest.mark.parametrize("shut_down", [
    pytest.param(shutdown_by_sigterm, id="with_valid_dates"),
    pytest.param(shutdown_from_xsm, id="that_lets_it_ask"),
])
def test_shutdown_saves_once_and_ends(session, shut_down):
    writes = SettingsWrites(session.folder)
    main = start(session)
    session.wait_above(main)
    shut_down(session)
    ends_after_one_save(session, writes)


@pytest.mark.ini(INVALID)
def test_shutdown_that_lets_it_ask_is_cancelled_by_an_invalid_date(session):
    session.window(BOX)
    session.key("Return")
    session.wait_gone(BOX)
    start(session)
    before = open(session.ini_path, "rb").read()
    shutdown_from_xsm(session)
    session.window(BOX)  # the close query's report
    session.key("Return")
    session.wait_gone(BOX)
    # xsm reports that zolvar did not save: the shutdown is off.
    session.window("Save Failure")
    assert not session.ended()
    assert open(session.ini_path, "rb").read() == before


@pytest.mark.ini(VALID)
def test_checkpoint_registers_the_absolute_path_to_restart(session):
    start(session)
    session.app.send_signal(signal.SIGUSR1)
    # xsm writes its session file once every client has saved.
    text = wait_until(lambda: "RestartCommand" in session.saved_sessions() and
                      session.saved_sessions(), what="xsm to write the session")
    # The restart command names the program wherever xsm runs it from.
    program = os.path.realpath(os.path.join(session.folder, "zolvar"))
    assert program in text, text
    assert "./zolvar" not in text, text


# Ends and checkpoints that let the program ask nothing: the settings,
# whether the start-up box about the stored date is still open, the signal to
# xsm, what the settings file then holds: a date saved without a check, or
# None for "unchanged".
def quiet_case(name, settings, box_open, sent, saved):
    return pytest.param(settings, box_open, sent, saved, id=name,
                        marks=pytest.mark.ini(settings))


@pytest.mark.parametrize("settings, box_open, sent, saved", [
    quiet_case("shutdown_with_an_invalid_date_saves_it_without_a_box", INVALID, False,
               signal.SIGTERM, "31/04/2031"),
    quiet_case("shutdown_while_the_box_is_open_ends_all_the_same", INVALID, True,
               signal.SIGTERM, "31/04/2031"),
    quiet_case("checkpoint_leaves_no_trace", VALID, False, signal.SIGUSR1, None),
    quiet_case("checkpoint_with_an_invalid_date_shows_nothing", INVALID, False,
               signal.SIGUSR1, None),
])
def test_quiet_end_or_checkpoint(session, settings, box_open, sent, saved):
    if settings == INVALID:
        session.window(BOX)  # the start-up refresh reports the stored date
        if not box_open:
            session.key("Return")
            session.wait_gone(BOX)
    main = None if box_open else start(session)
    if main is not None and settings == VALID:
        session.wait_above(main)
    before = open(session.ini_path, "rb").read()
    session.app.send_signal(sent)
    if saved is not None:
        assert session.exit_code() == 0
        assert not session.find_windows(BOX)
        assert f"MsqDepart_Text={saved}\n" in session.read_ini()
        return
    wait_until(lambda: "RestartCommand" in session.saved_sessions(),
               what="xsm to write the session")
    assert stays_quiet(session)
    assert not session.ended()
    assert open(session.ini_path, "rb").read() == before
    if settings == VALID:
        assert session.is_above(main), "the window stays on top"
    # And a shutdown after it still ends the program.
    session.app.send_signal(signal.SIGTERM)
    assert session.exit_code() == 0

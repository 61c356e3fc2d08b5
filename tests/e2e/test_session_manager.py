"""The end of a desktop session under a real X session manager, xsm: the
program is started by xsm's startup file; SIGTERM on xsm is a shutdown that
allows no interaction, SIGUSR1 a checkpoint."""

import os
import signal
import subprocess

import harness

MAIN = "Zolvar !"
BOX = "Zolvar"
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
            start_new_session=True)
        return self.app

    def exit_code(self, timeout=harness.DEFAULT_TIMEOUT):
        """Waits for the program started by xsm to end; its exit code."""
        path = os.path.join(self.folder, "exit-code")

        def written():
            if os.path.exists(path):
                text = open(path).read().strip()
                return text if text else None
            return None
        return int(harness.wait_until(written, timeout, what="zolvar to end"))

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


def stays_quiet(session, seconds=3.0):
    """No box appears for a while (each poll a chance to catch one)."""
    try:
        harness.wait_until(lambda: session.find_windows(BOX), seconds, what="a box")
    except harness.HarnessError:
        return True
    return False


def start(session):
    main = session.window(MAIN)
    assert session.client_leader_id(main), "registered with the session manager"
    return main


def shutdown_ends_with_one_save(session, main, expected_date):
    session.app.send_signal(signal.SIGTERM)
    assert session.exit_code() == 0
    assert session.wait_exit() == 0, "xsm ends once every client has gone"
    text = session.read_ini()
    assert f"MsqDepart_Text={expected_date}\n" in text
    # The save at the shutdown: the destruction does not save again.
    assert "Visible=0\n" in text


@harness.with_ini(VALID)
def test_shutdown_with_valid_dates_saves_once_and_ends(session):
    main = start(session)
    session.wait_above(main)
    shutdown_ends_with_one_save(session, main, "15/06/2030")


@harness.with_ini(INVALID)
def test_shutdown_with_an_invalid_date_saves_it_without_a_box_and_ends(session):
    session.window(BOX)  # the start-up refresh reports the stored date
    session.key("Return")
    session.wait_gone(BOX)
    main = start(session)
    session.app.send_signal(signal.SIGTERM)
    assert session.exit_code() == 0
    assert not session.find_windows(BOX)
    assert "MsqDepart_Text=31/04/2031\n" in session.read_ini()


@harness.with_ini(INVALID)
def test_shutdown_while_a_box_is_open_ends_all_the_same(session):
    session.window(BOX)
    session.app.send_signal(signal.SIGTERM)
    assert session.exit_code() == 0
    assert "MsqDepart_Text=31/04/2031\n" in session.read_ini()


@harness.with_ini(VALID)
def test_checkpoint_leaves_no_trace(session):
    main = start(session)
    session.wait_above(main)
    before = open(session.ini_path, "rb").read()
    session.app.send_signal(signal.SIGUSR1)
    # xsm writes its session file once every client has saved.
    text = harness.wait_until(lambda: "RestartCommand" in session.saved_sessions() and
                              session.saved_sessions(), what="xsm to write the session")
    assert stays_quiet(session)
    assert session.is_above(main), "the window stays on top"
    assert not session.ended()
    assert open(session.ini_path, "rb").read() == before
    # The restart command names the program wherever xsm runs it from.
    program = os.path.realpath(os.path.join(session.folder, "zolvar"))
    assert program in text, text
    assert "./zolvar" not in text, text


@harness.with_ini(INVALID)
def test_checkpoint_with_an_invalid_date_shows_nothing(session):
    session.window(BOX)
    session.key("Return")
    session.wait_gone(BOX)
    main = start(session)
    session.app.send_signal(signal.SIGUSR1)
    harness.wait_until(lambda: "RestartCommand" in session.saved_sessions(),
                       what="xsm to write the session")
    assert stays_quiet(session)
    assert not session.ended()
    # And the shutdown after it still ends the program.
    session.app.send_signal(signal.SIGTERM)
    assert session.exit_code() == 0


if __name__ == "__main__":
    harness.main(globals(), session_class=XsmSession)

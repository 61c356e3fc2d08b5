"""The Windows installer (zolvar-VERSION-setup.exe) under Wine on a private X
display: a silent install for all users (the program under the program
files, its Start menu shortcut, its entry among the installed programs), the
installed copy keeping its settings in %APPDATA%, an install over it keeping
them, an install over a running copy waiting for it, a silent removal that
leaves %APPDATA% alone, and the first page in French.

Run after the installer is built (scripts/windows/build.sh):
    python3 -m pytest windows/test_installer.py --zolvar build/windows/bin/zolvar.exe \\
        --installer build/windows/zolvar-1.0-setup.exe
The tests install into the Wine prefix of the Windows build and leave it as
they found it."""

import os
import re
import shutil
import subprocess
import time

import pytest

from wine_session import WINE_ENV, WineSession, end_wine
from program import MAIN
from dialog_flow import start
from waiting import wait_until
from xserver import die_with_parent, end_process

INSTALLED = r"C:\Program Files\Zolvar"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zolvar"
VENDOR_KEY = r"HKLM\Software\Zolvar"
SHORTCUTS = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Zolvar"
INSTALL_TIMEOUT = 120


class InstallerSession(WineSession):
    """A desktop and Wine, with no program started: the tests install it
    and start the installed copy."""

    def _start(self):
        end_wine()
        self._start_desktop()
        self.env.update(WINE_ENV)

    def start_app(self):
        self._pids = {}
        self.stderr_path = os.path.join(self.folder, "zolvar.err")
        self.app = subprocess.Popen(
            ["wine", INSTALLED + r"\zolvar.exe"], cwd=self.folder, env=self.env,
            stdout=self._log("zolvar.out"), stderr=self._log("zolvar.err"),
            start_new_session=True, preexec_fn=die_with_parent)
        return self.app

    def wine(self, *argv, check=True, timeout=INSTALL_TIMEOUT, env=None):
        """Runs a Windows program (or Wine's own tool) and waits for it."""
        result = subprocess.run(["wine", *argv], env=env or self.env, capture_output=True,
                                timeout=timeout, preexec_fn=die_with_parent)
        if check and result.returncode != 0:
            raise AssertionError(f"wine {argv}: status {result.returncode}")
        return result

    def unix_path(self, windows_path):
        out = subprocess.run(["winepath", "-u", windows_path], env=self.env, capture_output=True,
                             text=True, timeout=60, preexec_fn=die_with_parent)
        return out.stdout.strip()

    def expand(self, name):
        """A Windows environment variable's value, as Wine's programs see it."""
        out = self.wine("cmd", "/c", f"echo %{name}%").stdout
        return decode(out).strip()

    def registry(self, key):
        """The values of `key` as {name: text}, or None without the key."""
        result = self.wine("reg", "query", key, check=False, timeout=60)
        if result.returncode != 0:
            return None
        values = {}
        for line in decode(result.stdout).splitlines():
            match = re.match(r"\s+(\S+)\s+(REG_\w+)\s+(.*)$", line)
            if match:
                values[match.group(1)] = match.group(3).strip()
        return values


def decode(raw):
    # Wine's console programs answer in UTF-16 when their output is no console.
    return raw.decode("utf-16-le" if b"\0" in raw else "utf-8", errors="replace")


@pytest.fixture
def session_class():
    return InstallerSession


@pytest.fixture
def installer(request):
    path = request.config.getoption("--installer")
    if not path:
        pytest.fail("no installer to test: give --installer path/to/zolvar-VERSION-setup.exe",
                    pytrace=False)
    return os.path.abspath(path)


@pytest.fixture
def clean(session):
    """The prefix without Zolvar installed nor a user's settings, before
    and after the test."""
    def remove():
        for folder in (INSTALLED, SHORTCUTS, session.expand("APPDATA") + r"\zolvar"):
            shutil.rmtree(session.unix_path(folder), ignore_errors=True)
        for key in (UNINSTALL_KEY, VENDOR_KEY):
            session.wine("reg", "delete", key, "/f", check=False, timeout=60)
    remove()
    yield session
    end_wine()
    remove()


def install(session, installer, *options):
    session.wine(installer, "/S", *options)


def uninstall_quietly(session):
    """Runs the entry's QuietUninstallString, as managed deployment does; the
    uninstaller goes on from a copy of itself, so its work is waited for."""
    command = session.registry(UNINSTALL_KEY)["QuietUninstallString"]
    match = re.fullmatch(r'"([^"]+)"\s*(.*)', command)
    session.wine(match.group(1), *match.group(2).split())
    wait_until(lambda: not os.path.exists(session.unix_path(INSTALLED)), timeout=INSTALL_TIMEOUT,
               what="the installed folder to go")
    wait_until(lambda: session.registry(UNINSTALL_KEY) is None, timeout=30,
               what="the uninstall entry to go")


def type_date_and_quit(session, digits):
    main = start(session)
    session.key("Home")
    session.type(digits)
    session.key("Return")
    session.wait_above(main)
    session.key("alt+q")
    assert session.wait_exit() == 0


def test_a_silent_install_runs_upgrades_and_uninstalls_keeping_settings(clean, installer):
    session = clean
    install(session, installer)
    folder = session.unix_path(INSTALLED)
    assert sorted(os.listdir(folder)) == ["Uninstall.exe", "zolvar.exe"]
    assert os.path.isfile(os.path.join(session.unix_path(SHORTCUTS), "Zolvar.lnk"))
    entry = session.registry(UNINSTALL_KEY)
    assert entry is not None, "no entry among the installed programs"
    assert entry["DisplayName"] == "Zolvar"
    assert re.fullmatch(r"\d+\.\d+(\.\d+)?", entry["DisplayVersion"]), entry
    assert entry["Publisher"] == "Zolvar"
    assert entry["DisplayIcon"] == INSTALLED + r"\zolvar.exe"
    assert int(entry["EstimatedSize"], 16) * 1024 >= os.path.getsize(
        os.path.join(folder, "zolvar.exe")) // 2
    assert entry["UninstallString"] == f'"{INSTALLED}\\Uninstall.exe"'
    assert entry["QuietUninstallString"] == f'"{INSTALLED}\\Uninstall.exe" /S'

    # The installed copy keeps the user's settings in %APPDATA%, never
    # beside itself.
    settings = session.unix_path(session.expand("APPDATA") + r"\zolvar\zolvar.ini")
    session.start_app()
    type_date_and_quit(session, "03032033")
    assert "zolvar.ini" not in os.listdir(folder)
    with open(settings, encoding="cp1252") as f:
        saved = f.read()
    assert "MsqDepart_Text=03/03/2033" in saved.replace(" ", "")

    # Installed over itself, as a newer build is: the program is replaced
    # and the settings stay as they were.
    install(session, installer)
    with open(settings, encoding="cp1252") as f:
        assert f.read() == saved
    session.start_app()
    start(session)
    assert session.field_text() == "03/03/2033"
    session.key("alt+q")
    assert session.wait_exit() == 0

    uninstall_quietly(session)
    assert not os.path.exists(os.path.join(session.unix_path(SHORTCUTS), "Zolvar.lnk"))
    assert session.registry(VENDOR_KEY) is None
    with open(settings, encoding="cp1252") as f:
        assert f.read() == saved, "the user's settings are kept"


def test_an_install_over_a_running_copy_waits_for_it(clean, installer):
    session = clean
    install(session, installer)
    exe = os.path.join(session.unix_path(INSTALLED), "zolvar.exe")
    session.start_app()
    start(session)
    before = os.stat(exe)
    again = subprocess.Popen(["wine", installer, "/S"], env=session.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             preexec_fn=die_with_parent)
    try:
        # A few seconds in which a careless installer would have written.
        time.sleep(5)
        assert again.poll() is None, "the installer did not wait for the running copy"
        assert os.stat(exe).st_mtime_ns == before.st_mtime_ns
        session.activate(session.window(MAIN))
        session.key("alt+q")
        assert session.wait_exit() == 0
        assert again.wait(timeout=INSTALL_TIMEOUT) == 0
    finally:
        end_process(again)
    assert os.path.isfile(exe)


def test_the_first_page_speaks_french(clean, installer):
    session = clean
    # Wine takes its language from the Unix locale, which must exist.
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if "fr_FR.utf8" not in locales:
        pytest.skip("no fr_FR.UTF-8 locale here (scripts/deps.sh makes it)")
    french = {**session.env, "LANG": "fr_FR.UTF-8", "LC_ALL": "fr_FR.UTF-8"}
    setup = subprocess.Popen(["wine", installer], env=french, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    session.app = setup  # what the window is waited for from
    try:
        page = session.window("Installation de Zolvar", timeout=60)
        shot = session.screenshot(os.path.join(session.folder, "installer-first-page.png"),
                                  page, frame=True)
        # Kept beside the installer, for the README and the reviewer.
        shutil.copy(shot, os.path.join(os.path.dirname(installer), "installer-first-page.png"))
    finally:
        end_process(setup)

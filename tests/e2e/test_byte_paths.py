"""Folder names that are not UTF-8 (bytes in no encoding, as a Latin-1
system names them): the settings file beside a program in "prog\\xe9", and
the one in an XDG_CONFIG_HOME "caf\\xe9", are read and written where they
are, with no error box, and nothing is made at another name."""

import os
import shutil
import tempfile

from check_package import KEYS, NOBODY, UserSession, close_without_box, keys_in_order
import harness
from xserver import desktop_env

# "é" as Latin-1 writes it: one byte that is no UTF-8. Python keeps it as a
# lone surrogate and gives the system the byte back.
LATIN1 = os.fsdecode(b"caf\xe9")
STORED = "[TForm1]\r\nLabel1_Caption=Titre lu\r\n"
TITLE = "Titre lu"


def read_keys(path):
    with open(path, encoding="cp1252") as f:
        return keys_in_order(f.read())


def replaced_names(folder):
    """Names under `folder` where the byte was taken for UTF-8 and replaced."""
    return [os.fsencode(os.path.join(root, name))
            for root, dirs, files in os.walk(folder) for name in dirs + files
            if b"\xef\xbf\xbd" in os.fsencode(name)]


class BesideLatin1Program(harness.Session):
    """The program and its settings file in a folder named "prog\\xe9"."""

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="zolvar-e2e-")
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.display = self.xserver.start_xvfb()
        self.env = desktop_env(self.display, home, runtime)
        self.xserver.start_window_manager(self.wm, self.env)
        os.makedirs(os.path.dirname(self.ini_path))
        self.program = os.path.join(os.path.dirname(self.ini_path), "zolvar")
        shutil.copy2(self.binary, self.program)
        with open(self.ini_path, "w", encoding="cp1252", newline="") as f:
            f.write(STORED)
        self.start_app()

    @property
    def ini_path(self):
        return os.path.join(self.folder, os.fsdecode(b"prog\xe9"), "zolvar.ini")


class Latin1ConfigHome(UserSession):
    """A program with no file beside it in a folder the user may not write,
    run as an ordinary user whose XDG_CONFIG_HOME is "caf\\xe9"."""

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="zolvar-e2e-")
        os.chmod(self.folder, 0o755)
        self.home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(os.path.dirname(self.ini_path))
        os.makedirs(runtime, mode=0o700)
        with open(self.ini_path, "w", encoding="cp1252", newline="") as f:
            f.write(STORED)
        for root, dirs, files in os.walk(self.home):
            for name in [root] + [os.path.join(root, f) for f in files]:
                os.chown(name, self.uid, -1)
        os.chown(runtime, self.uid, -1)
        self.display = self.xserver.start_xvfb()
        self.env = desktop_env(self.display, self.home, runtime)
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.home, LATIN1)
        self.xserver.start_window_manager(self.wm, self.env)
        program_folder = os.path.join(self.folder, "bin")
        os.makedirs(program_folder)
        self.program = os.path.join(program_folder, "zolvar")
        shutil.copy2(self.binary, self.program)
        os.chmod(program_folder, 0o555)  # as a system folder: no file beside
        self.start_app()

    @property
    def ini_path(self):
        return os.path.join(self.home, LATIN1, "zolvar", "zolvar.ini")

    def close(self, keep=False):
        if self.folder:
            os.chmod(os.path.join(self.folder, "bin"), 0o755)
        super().close(keep)


def test_the_file_beside_a_program_in_a_latin1_folder(zolvar):
    with BesideLatin1Program(zolvar) as session:
        main = session.window(TITLE)
        session.wait_above(main)
        close_without_box(session, main, "alt+q")
        assert sorted(read_keys(session.ini_path)) == sorted(KEYS)
        assert replaced_names(session.folder) == []


def test_the_file_in_a_latin1_config_home(zolvar):
    uid = NOBODY if os.geteuid() == 0 else os.geteuid()
    with Latin1ConfigHome(zolvar, uid) as session:
        main = session.window(TITLE)
        session.wait_above(main)
        close_without_box(session, main, "alt+q")
        assert sorted(read_keys(session.ini_path)) == sorted(KEYS)
        assert replaced_names(session.folder) == []

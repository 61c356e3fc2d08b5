"""Folder names that are not UTF-8 (bytes in no encoding, as a Latin-1
system names them): the settings file beside a program in "prog\\xe9", and
the one in an XDG_CONFIG_HOME "caf\\xe9", are read and written where they
are, with no error box, and nothing is made at another name."""

import os
import shutil

from check_package import KEYS, ConfigHomeSession, close_without_box, keys_in_order
import harness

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
        self._start_desktop()
        os.makedirs(os.path.dirname(self.ini_path))
        self.program = os.path.join(os.path.dirname(self.ini_path), "zolvar")
        shutil.copy2(self.binary, self.program)
        with open(self.ini_path, "w", encoding="cp1252", newline="") as f:
            f.write(STORED)
        self.start_app()

    @property
    def ini_path(self):
        return os.path.join(self.folder, os.fsdecode(b"prog\xe9"), "zolvar.ini")


def latin1_config_home(session):
    """The user's configuration folder "caf\\xe9" with a settings file."""
    config_home = os.path.join(session.home, LATIN1)
    os.makedirs(os.path.join(config_home, "zolvar"))
    with open(os.path.join(config_home, "zolvar", "zolvar.ini"), "w", encoding="cp1252",
              newline="") as f:
        f.write(STORED)
    for root, dirs, files in os.walk(session.home):
        for name in dirs + files:
            os.chown(os.path.join(root, name), session.uid, session.user.gid)
    return config_home


def test_the_file_beside_a_program_in_a_latin1_folder(zolvar):
    with BesideLatin1Program(zolvar) as session:
        main = session.window(TITLE)
        session.wait_above(main)
        close_without_box(session, main, "alt+q")
        assert sorted(read_keys(session.ini_path)) == sorted(KEYS)
        assert replaced_names(session.folder) == []


def test_the_file_in_a_latin1_config_home(zolvar, ordinary_user):
    with ConfigHomeSession(zolvar, ordinary_user, latin1_config_home) as session:
        main = session.window(TITLE)
        session.wait_above(main)
        close_without_box(session, main, "alt+q")
        assert sorted(read_keys(session.ini_path)) == sorted(KEYS)
        assert replaced_names(session.folder) == []

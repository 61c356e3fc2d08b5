"""An installed copy, its executable in a system program folder
(/usr/local/bin), run by root and by an ordinary user: each keeps its
settings in its own $HOME/.config/zolvar/zolvar.ini, with no error box, and
nothing is written beside the program, though root may write there; a file
left there by an older version is not read. The ordinary user is made for
the test. Needs root (CI runs as root): only root may put a program in
/usr/local/bin."""

import os
import shutil

import pytest

from check_package import KEYS, MAIN, UserSession, close_without_box, keys_in_order
from users import User

STALE = "[TForm1]\r\nLabel1_Caption=Ancien\r\n"
FOLDER = "/usr/local/bin"


@pytest.fixture
def installed(zolvar):
    """The program copied into /usr/local/bin, with a stale settings file
    beside it; both removed after the test."""
    program = os.path.join(FOLDER, f"zolvar-e2e-{os.getpid()}")
    beside = program + ".ini"
    try:
        try:
            os.makedirs(FOLDER, exist_ok=True)
            shutil.copy2(zolvar, program)
        except PermissionError:
            pytest.skip("only root may put a program in /usr/local/bin")
        os.chmod(program, 0o755)
        with open(beside, "w", encoding="cp1252", newline="") as f:
            f.write(STALE)
        yield program
    finally:
        for path in (program, beside):
            if os.path.lexists(path):
                os.remove(path)


@pytest.mark.parametrize("who", ["root", "ordinary_user"])
def test_settings_at_home_and_nothing_beside_the_program(installed, who, request):
    user = User("root", 0, 0) if who == "root" else request.getfixturevalue("ordinary_user")
    with UserSession(installed, user) as session:
        main = session.window(MAIN)  # not the stale title
        session.wait_above(main)
        close_without_box(session, main, "alt+q")
        info = os.stat(session.ini_path)
        assert info.st_uid == user.uid, (session.ini_path, info)
        with open(session.ini_path, encoding="cp1252") as f:
            assert keys_in_order(f.read()) == KEYS
    with open(installed + ".ini", encoding="cp1252", newline="") as f:
        assert f.read() == STALE
    name = os.path.basename(installed)
    left = sorted(entry for entry in os.listdir(FOLDER)
                  if entry.startswith(name) or entry.startswith("." + name))
    assert left == [name, name + ".ini"], left

"""A copy that cannot read its own path (no /proc in its mount namespace)
keeps its settings where an installed copy does, in the user's
configuration folder, and never at a name in the current folder: run as an
ordinary user from a folder that another user made writable by all and in
which that user linked ".ini" to a file of the user's, the link and the file
are left as they were. Both users are made for the test, and /proc is
hidden in a private mount namespace (unshare): root only, as CI runs."""

import os
import shutil
import subprocess

import pytest

from check_package import KEYS, MAIN, UserSession, close_without_box, keys_in_order
from program import BOX
from waiting import wait_until
from xserver import die_with_parent

SCRIPT = "#!/bin/sh\necho bonjour\n"


def sanitized(binary):
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def close_sanitized(session, main):
    """Alt+Q without a box. The sanitizers read their options through
    /proc/self/environ and LeakSanitizer stops the threads through
    /proc/<pid>/task at the exit: with /proc hidden the sanitized build ends
    in LeakSanitizer's error whatever the program did, so the files judge."""
    session.activate(main)
    session.key("alt+q")
    wait_until(lambda: not session.running() or session.find_windows(BOX),
               what="zolvar to end")
    assert not session.find_windows(BOX), "an error box at the close"
    session.wait_exit()


class WithoutProc(UserSession):
    """The user's own copy of the program, in their home, run with an empty
    /proc from the folder that `prepare(session)` makes and returns."""

    def __init__(self, program, user, prepare):
        super().__init__(program, user)
        self.prepare = prepare

    def _start(self):
        self._make_home()
        os.makedirs(os.path.join(self.home, "bin"), mode=0o700)
        self.program = os.path.join(self.home, "bin", "zolvar")
        shutil.copy2(self.binary, self.program)
        for path in (os.path.join(self.home, "bin"), self.program):
            os.chown(path, self.uid, self.user.gid)
        self.cwd = self.prepare(self)
        self._start_desktop()
        self.start_app()

    def start_app(self):
        # unshare and sh exec each other: the program keeps the pid started here.
        hide = f"mount -t tmpfs -o ro,mode=0555 none /proc && exec \"$@\""
        argv = ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", hide,
                "sh", *self.user.command(self.program)]
        self.app = subprocess.Popen(
            argv, cwd=self.cwd, env=self.env,
            stdout=self._log("zolvar.out"), stderr=self._log("zolvar.err"),
            start_new_session=True, preexec_fn=die_with_parent)
        self.stderr_path = os.path.join(self.folder, "zolvar.err")
        return self.app


def shared_folder_with_their_link(session):
    """A folder of the other user's that everyone may write in, holding
    their link ".ini" to the user's own victim.sh."""
    session.victim = os.path.join(session.home, "victim.sh")
    with open(session.victim, "w") as f:
        f.write(SCRIPT)
    os.chown(session.victim, session.uid, session.user.gid)
    shared = os.path.join(session.folder, "shared")
    os.makedirs(shared)
    os.chown(shared, session.other.uid, session.other.gid)
    os.chmod(shared, 0o777)
    session.link = os.path.join(shared, ".ini")
    subprocess.run(session.other.command("ln", "-s", session.victim, session.link),
                   check=True, timeout=30)
    return shared


def the_home(session):
    return session.home


@pytest.fixture
def as_root():
    if os.geteuid() != 0:
        pytest.skip("a mount namespace without /proc, as two users: root only (CI runs as root)")


@pytest.mark.parametrize("cwd", [shared_folder_with_their_link, the_home],
                         ids=["shared-folder", "home"])
def test_no_file_in_the_current_folder(zolvar, as_root, two_users, cwd):
    user, other = two_users

    def prepare(session):
        session.other = other
        return cwd(session)

    with WithoutProc(zolvar, user, prepare) as session:
        main = session.window(MAIN)
        session.wait_above(main)
        before = sorted(os.listdir(session.cwd))
        if sanitized(zolvar):
            close_sanitized(session, main)
        else:
            close_without_box(session, main, "alt+q")
        if cwd is shared_folder_with_their_link:
            assert os.readlink(session.link) == session.victim
            with open(session.victim, "rb") as f:
                assert f.read() == SCRIPT.encode()
        # Nothing new in the current folder (home: its .config alone).
        after = sorted(name for name in os.listdir(session.cwd) if name != ".config")
        assert after == [name for name in before if name != ".config"], after
        # The user's own file, in the user's configuration folder.
        info = os.stat(session.ini_path)
        assert info.st_uid == user.uid, (session.ini_path, info)
        with open(session.ini_path, encoding="cp1252") as f:
            assert keys_in_order(f.read()) == KEYS

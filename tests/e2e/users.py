"""Ordinary users made for a test and removed after it: the program runs
as one of them (setpriv), and a second plays another user of the machine.

Making users needs root, which is how CI runs; a run without root has no
user to make and uses the account running it, which is an ordinary user
already (tests that need two users cannot run there). Users are named
zolvar-e2e-PID-N; those a killed run left behind are removed at the next
start."""

import contextlib
import os
import pwd
import re
import subprocess
from dataclasses import dataclass

PREFIX = "zolvar-e2e-"


@dataclass(frozen=True)
class User:
    name: str
    uid: int
    gid: int

    def command(self, *argv):
        """argv run as this user, with no other group."""
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups",
                "--", *argv]


def can_make_users():
    return os.geteuid() == 0


def _remove_stale():
    for entry in pwd.getpwall():
        found = re.fullmatch(re.escape(PREFIX) + r"(\d+)-\d+", entry.pw_name)
        if found and not os.path.exists(f"/proc/{found.group(1)}"):
            subprocess.run(["/usr/sbin/userdel", entry.pw_name], capture_output=True, timeout=30)


def _add(name):
    # No home, no login: the test makes the folders it needs. Its own group,
    # so that no other account shares it.
    subprocess.run(["/usr/sbin/useradd", "--no-create-home", "--shell", "/usr/sbin/nologin",
                    "--user-group", name], check=True, capture_output=True, timeout=30)
    entry = pwd.getpwnam(name)
    return User(name, entry.pw_uid, entry.pw_gid)


@contextlib.contextmanager
def ordinary_users(count):
    """`count` new ordinary users, removed (with their groups) on the way out."""
    if not can_make_users():
        raise PermissionError("making users needs root")
    _remove_stale()
    made = []
    try:
        for n in range(count):
            made.append(_add(f"{PREFIX}{os.getpid()}-{n}"))
        yield made
    finally:
        for user in made:
            subprocess.run(["/usr/sbin/userdel", user.name], capture_output=True, timeout=30)


@contextlib.contextmanager
def ordinary_user():
    """A new ordinary user as root; without root, the account running the
    test, itself an ordinary user."""
    if can_make_users():
        with ordinary_users(1) as made:
            yield made[0]
    else:
        entry = pwd.getpwuid(os.geteuid())
        yield User(entry.pw_name, entry.pw_uid, entry.pw_gid)

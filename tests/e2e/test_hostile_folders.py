"""A second user who owns the folder that holds the user's configuration
folder (XDG_CONFIG_HOME=/shared/b/alice): while the user's program runs,
that user renames the user's folder away and puts one of theirs in its
place, whose zolvar.ini is a link to a file of the user's. The close reports
the settings as not writable and the user's file is left as it was. So it
does when the user's configuration folder has an access list entry that
lets the other user write there (setfacl). Both users are made for the test
(root only, as CI runs)."""

import os
import subprocess

from check_package import MAIN, ConfigHomeSession, dismiss_boxes

SCRIPT = "#!/bin/sh\necho bonjour\n"


def as_other(other, *argv):
    subprocess.run(other.command(*argv), check=True, timeout=30)


def in_a_folder_of_another_user(session):
    """The user's victim file at home, and their configuration folder inside
    a folder of the other user's, with a settings file."""
    session.victim = os.path.join(session.home, "victim.sh")
    with open(session.victim, "w") as f:
        f.write(SCRIPT)
    os.chown(session.victim, session.uid, -1)
    session.theirs = os.path.join(session.folder, "b")
    os.makedirs(session.theirs)
    os.chown(session.theirs, session.other.uid, session.other.gid)
    config_home = os.path.join(session.theirs, "alice")
    os.makedirs(os.path.join(config_home, "zolvar"), mode=0o700)
    with open(os.path.join(config_home, "zolvar", "zolvar.ini"), "w", newline="") as f:
        f.write("[TForm1]\r\nLabel1_Caption=Zolvar !\r\n")
    for path in (config_home, os.path.join(config_home, "zolvar"),
                 os.path.join(config_home, "zolvar", "zolvar.ini")):
        os.chown(path, session.uid, session.user.gid)
    return config_home


def test_a_folder_swapped_by_another_user_leads_no_write_outside(zolvar, two_users):
    user, other = two_users

    def prepare(session):
        session.other = other
        return in_a_folder_of_another_user(session)

    with ConfigHomeSession(zolvar, user, prepare) as session:
        main = session.window(MAIN)
        session.wait_above(main)
        alice = session.config_home
        as_other(other, "mv", alice, alice + ".old")
        as_other(other, "mkdir", "-p", os.path.join(alice, "zolvar"))
        as_other(other, "ln", "-s", session.victim,
                 os.path.join(alice, "zolvar", "zolvar.ini"))
        session.activate(main)
        session.key("alt+q")
        assert dismiss_boxes(session) >= 1, "no refused write reported"
        assert session.wait_exit() == 0
        with open(session.victim) as f:
            assert f.read() == SCRIPT
        with open(os.path.join(alice + ".old", "zolvar", "zolvar.ini"), newline="") as f:
            assert f.read() == "[TForm1]\r\nLabel1_Caption=Zolvar !\r\n"


def test_an_access_list_that_lets_another_user_write_is_refused(zolvar, two_users):
    user, other = two_users
    text = "[TForm1]\r\nLabel1_Caption=Le mien\r\n"

    def prepare(session):
        config_home = os.path.join(session.home, ".config")
        folder = os.path.join(config_home, "zolvar")
        os.makedirs(folder, mode=0o700)
        with open(os.path.join(folder, "zolvar.ini"), "w", newline="") as f:
            f.write(text)
        for path in (config_home, folder, os.path.join(folder, "zolvar.ini")):
            os.chown(path, session.uid, session.user.gid)
        subprocess.run(["setfacl", "-m", f"u:{other.uid}:rwx", folder], check=True, timeout=30)
        return config_home

    with ConfigHomeSession(zolvar, user, prepare) as session:
        # Not read: the window has the default title, not the stored one.
        main = session.window(MAIN)
        session.wait_above(main)
        session.activate(main)
        session.key("alt+q")
        assert dismiss_boxes(session) >= 1, "no refused write reported"
        assert session.wait_exit() == 0
        with open(session.ini_path, newline="") as f:
            assert f.read() == text

"""An installed copy, its executable in a system program folder
(/usr/local/bin), run by root and then by an ordinary user: each keeps its
settings in its own $HOME/.config/zolvar/zolvar.ini, with no error box, and
nothing is written beside the program, though root may write there; a file
left there by an older version is not read. Needs root (CI runs as root):
only root may put a program in /usr/local/bin."""

import os
import shutil
import sys
import traceback

import harness
from check_package import KEYS, MAIN, NOBODY, UserSession, close_without_box, keys_in_order

STALE = "[TForm1]\r\nLabel1_Caption=Ancien\r\n"


def run_as(program, uid):
    with UserSession(program, uid) as session:
        main = session.window(MAIN)  # not the stale title
        session.wait_above(main)
        close_without_box(session, main, "alt+q")
        info = os.stat(session.ini_path)
        assert info.st_uid == uid, (session.ini_path, info)
        with open(session.ini_path, encoding="cp1252") as f:
            assert keys_in_order(f.read()) == KEYS


def main():
    if os.geteuid() != 0:
        print("SKIP: only root may put a program in /usr/local/bin")
        sys.exit(0)
    harness.end_cleanly_on_sigterm()
    binary = os.path.abspath(sys.argv[1])
    folder = "/usr/local/bin"
    name = f"zolvar-e2e-{os.getpid()}"
    program = os.path.join(folder, name)
    beside = program + ".ini"
    ok = False
    try:
        os.makedirs(folder, exist_ok=True)
        shutil.copy2(binary, program)
        os.chmod(program, 0o755)
        with open(beside, "w", encoding="cp1252", newline="") as f:
            f.write(STALE)
        for who, uid in (("root", 0), ("an ordinary user", NOBODY)):
            run_as(program, uid)
            print(f"PASS {who}: settings at home, nothing beside the program")
            with open(beside, encoding="cp1252", newline="") as f:
                assert f.read() == STALE
            left = sorted(entry for entry in os.listdir(folder)
                          if entry.startswith(name) or entry.startswith("." + name))
            assert left == [name, name + ".ini"], left
        ok = True
    except BaseException:
        traceback.print_exc()
    finally:
        for path in (program, beside):
            if os.path.lexists(path):
                os.remove(path)
    print("PASS test_installed_copy" if ok else "FAIL test_installed_copy")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()

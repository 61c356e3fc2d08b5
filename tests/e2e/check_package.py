"""The Debian package, end to end: built with cpack, checked by dpkg-deb,
apt (a simulated install against the system's packages: what the French
interface and the layout need are dependencies), desktop-file-validate,
appstreamcli and lintian, unpacked with dpkg-deb -x
into a temporary root, and its usr/bin/zolvar run as an ordinary user with a
temporary HOME under Xvfb and openbox: the settings go to
$HOME/.config/zolvar/zolvar.ini, with no error box, and come back at the next
start; with only the fonts of the package's dependencies (where
fontconfig's sans-serif is Liberation Mono) a message box and a menu are
drawn in a proportional face; a settings file beside the program that the
user may not write is still the one used. Then the portable archive keeps its settings beside the
program.

Run it as `python3 check_package.py path/to/build-folder`. As root (CI) the
program runs as an ordinary user the check makes and removes (users.py);
otherwise as the user running the check, with the unpacked usr/bin made
read-only as a system folder is."""

import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import tempfile
import time
import traceback

import harness
from program import BOX, KEYS, MAIN
from users import ordinary_user
from waiting import wait_until
from xserver import desktop_env, die_with_parent, end_cleanly_on_signals


def run(argv, **kwargs):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=600, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({result.returncode}):\n"
                             f"{result.stdout}\n{result.stderr}")
    return result.stdout


class UserSession(harness.Session):
    """A Session whose program is an installed one, run as `user` (users.py)
    with a HOME of its own: nothing is copied beside it."""

    def __init__(self, program, user):
        super().__init__(program)
        self.user = user
        self.uid = user.uid

    def _make_home(self, mode=0o755):
        """The session's folder, and in it the user's home (of `mode`) and
        runtime folder, both the user's."""
        self.folder = tempfile.mkdtemp(prefix="zolvar-e2e-")
        os.chmod(self.folder, 0o755)
        self.home = os.path.join(self.folder, "home")
        self.runtime = os.path.join(self.folder, "runtime")
        os.makedirs(self.home, mode=mode)
        os.makedirs(self.runtime, mode=0o700)
        for path in (self.home, self.runtime):
            os.chown(path, self.uid, self.user.gid)

    def _start_desktop(self, config_home=None):
        """Xvfb and the window manager, the user's environment naming
        `config_home` as XDG_CONFIG_HOME, or none (the default folder)."""
        self.display = self.xserver.start_xvfb()
        if config_home is None:
            self.env = desktop_env(self.display, self.home, self.runtime,
                                   unset=("XDG_CONFIG_HOME",))
        else:
            self.env = desktop_env(self.display, self.home, self.runtime)
            self.env["XDG_CONFIG_HOME"] = config_home
        self.xserver.start_window_manager(self.wm, self.env)

    def _start(self):
        self._make_home()
        self._start_desktop()
        self.program = self.binary
        self.start_app()

    def start_app(self):
        argv = [self.program]
        if os.geteuid() != self.uid:
            argv = self.user.command(self.program)
        self.app = subprocess.Popen(
            argv, cwd=self.home, env=self.env,
            stdout=self._log("zolvar.out"), stderr=self._log("zolvar.err"),
            start_new_session=True, preexec_fn=die_with_parent)
        self.stderr_path = os.path.join(self.folder, "zolvar.err")
        return self.app

    @property
    def ini_path(self):
        return os.path.join(self.home, ".config", "zolvar", "zolvar.ini")


class ConfigHomeSession(UserSession):
    """A program with no file beside it, in a folder the user may not write,
    run as `user`: its settings are in the XDG_CONFIG_HOME that
    `prepare(session)` makes and returns, once the session's folder and the
    user's home exist."""

    def __init__(self, program, user, prepare):
        super().__init__(program, user)
        self.prepare = prepare

    def _start(self):
        self._make_home(0o700)
        self.config_home = self.prepare(self)
        self._start_desktop(self.config_home)
        program_folder = os.path.join(self.folder, "bin")
        os.makedirs(program_folder)
        self.program = os.path.join(program_folder, "zolvar")
        shutil.copy2(self.binary, self.program)
        os.chmod(program_folder, 0o555)  # as a system folder: no file beside
        self.start_app()

    @property
    def ini_path(self):
        return os.path.join(self.config_home, "zolvar", "zolvar.ini")

    def close(self, keep=False):
        if self.folder and os.path.isdir(os.path.join(self.folder, "bin")):
            os.chmod(os.path.join(self.folder, "bin"), 0o755)
        super().close(keep)


def dismiss_boxes(session):
    """Dismisses each error box until the program ends; returns how many."""
    boxes = 0
    while session.running():
        found = session.find_windows(BOX)
        if not found:
            time.sleep(0.2)
            continue
        box = found[0]
        boxes += 1
        assert boxes <= 4, "box after box"
        session.activate(box)
        session.key("Return")
        wait_until(lambda: box not in session.find_windows(BOX) or not session.running(),
                   what="the box to close")
    return boxes


def keys_in_order(text):
    lines = [line for line in text.splitlines() if line.strip()]
    assert lines[0] == "[TForm1]", lines
    return [line.split("=", 1)[0] for line in lines[1:]]


def close_without_box(session, main, key):
    session.activate(main)
    session.key(key)
    wait_until(lambda: not session.running() or session.find_windows(BOX),
               what="zolvar to end")
    assert not session.find_windows(BOX), "an error box at the close"
    assert session.wait_exit() == 0


# What the French interface and the layout need: Qt's French texts and the
# face the windows are drawn for. Without them apt must refuse the package.
REQUIRED = ("qt6-translations-l10n", "fonts-liberation2")
# Only recommended: an X11 desktop runs without it.
RECOMMENDED = ("qt6-wayland",)


def names(field):
    """The package names of a Depends-like field, alternatives included."""
    return {re.sub(r"\s*\(.*\)", "", part).strip()
            for group in field.split(",") for part in group.split("|") if part.strip()}


def check_fields(deb):
    depends = run(["dpkg-deb", "--field", deb, "Depends"]).strip()
    # dpkg-shlibdeps names the real libraries, with versions.
    for library in ("libc6", "libqt6widgets6", "libqt6gui6", "libqt6core6", "libgif7",
                    "libxcb1"):
        assert re.search(rf"(^|, ){library}( \(>= [^)]+\))?(,|$)", depends), \
            (library, depends)
    # Each a dependency of its own, not an alternative another package meets.
    groups = [group.strip() for group in depends.split(",")]
    for package in REQUIRED:
        assert package in groups, f"{package} is no plain dependency: {depends}"
    recommends = run(["dpkg-deb", "--field", deb, "Recommends"]).strip()
    assert names(recommends) == set(RECOMMENDED), recommends


def apt_simulate(deb, *extra, recommends=False):
    """apt's plan for installing the package on this system (nothing is
    installed): its exit code and output."""
    argv = ["apt-get", "-s", "-q", "-o", "Debug::NoLocking=1",
            "--no-install-recommends" if not recommends else "--install-recommends",
            "install", deb, *extra]
    result = subprocess.run(argv, capture_output=True, text=True, timeout=300,
                            env=dict(os.environ, LC_ALL="C"))
    return result.returncode, result.stdout + result.stderr


def check_apt(deb):
    """The package's promises as apt reads them, simulated against the
    packages this system has: it installs with and without the
    recommendations, and apt refuses it when a required package would be
    removed at the same time, but not when a recommended one is."""
    for recommends in (False, True):
        code, out = apt_simulate(deb, recommends=recommends)
        assert code == 0 and re.search(r"(?m)^Inst zolvar ", out), out
    for package in REQUIRED:
        code, out = apt_simulate(deb, f"{package}-")
        assert code != 0 and re.search(rf"zolvar : Depends: {re.escape(package)}\b", out), \
            f"apt accepts zolvar without {package}:\n{out}"
    for package in RECOMMENDED:
        code, out = apt_simulate(deb, f"{package}-", recommends=True)
        assert code == 0 and re.search(r"(?m)^Inst zolvar ", out), out
    print("apt simulation: installs with and without recommendations; refuses to go "
          f"without {', '.join(REQUIRED)}")


def check_contents(root):
    expected = ["usr/bin/zolvar", "usr/share/applications/zolvar.desktop",
                "usr/share/metainfo/zolvar.metainfo.xml", "usr/share/doc/zolvar/copyright",
                "usr/share/doc/zolvar/README.md", "usr/share/doc/zolvar/changelog.gz",
                "usr/share/man/man1/zolvar.1.gz", "usr/share/man/fr/man1/zolvar.1.gz"]
    expected += [f"usr/share/icons/hicolor/{n}x{n}/apps/zolvar.png" for n in (32, 64, 128, 256)]
    for path in expected:
        assert os.path.isfile(os.path.join(root, path)), path
    sections = run(["readelf", "-S", "-W", os.path.join(root, "usr/bin/zolvar")])
    assert ".symtab" not in sections and ".debug_info" not in sections, "not stripped"
    run(["desktop-file-validate", os.path.join(root, "usr/share/applications/zolvar.desktop")])
    run(["appstreamcli", "validate", "--no-net",
         os.path.join(root, "usr/share/metainfo/zolvar.metainfo.xml")])


def check_lintian(deb):
    result = subprocess.run(["lintian", "--no-tag-display-limit", deb], capture_output=True,
                            text=True, timeout=600)
    errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
    assert not errors and result.returncode == 0, result.stdout + result.stderr
    print("lintian:\n" + result.stdout.strip() if result.stdout.strip() else "lintian: clean")


def run_installed(program, user):
    with UserSession(program, user) as session:
        main = session.window(MAIN)
        session.wait_above(main)
        close_without_box(session, main, "alt+q")
        config = os.path.join(session.home, ".config")
        folder = os.path.dirname(session.ini_path)
        for path in (config, folder):
            info = os.stat(path)
            assert stat.S_IMODE(info.st_mode) == 0o700 and info.st_uid == user.uid, (path, info)
        assert os.stat(session.ini_path).st_uid == user.uid
        with open(session.ini_path, encoding="cp1252") as f:
            text = f.read()
        assert keys_in_order(text) == KEYS, text
        assert not os.path.exists(os.path.join(os.path.dirname(program), "zolvar.ini"))

        # The next start restores what the file holds: edited in place, so
        # it keeps its owner.
        text = re.sub(r"(?m)^NormPos=.*$", "NormPos=300,200,672,404", text)
        text = re.sub(r"(?m)^NormPos\(1024x768\)=.*$", "NormPos(1024x768)=300,200,672,404", text)
        text = text.replace("Label1_Caption=Zolvar !", "Label1_Caption=Mon paquet")
        with open(session.ini_path, "w", encoding="cp1252", newline="\r\n") as f:
            f.write(text)
        session.start_app()
        main = session.window("Mon paquet")
        session.wait_above(main)
        assert session.frame_rect(main)[:2] == (300, 200)
        close_without_box(session, main, "alt+F4")
        with open(session.ini_path, encoding="cp1252") as f:
            text = f.read()
        assert "Label1_Caption=Mon paquet" in text and "NormPos=300,200," in text, text


def dependency_font_folders(deb):
    """The folders of the fonts that the package's dependencies install: on
    a system that has only those, the only fonts there are (fontconfig's
    own need of some font is met by fonts-liberation2)."""
    folders = set()
    depends = run(["dpkg-deb", "--field", deb, "Depends"])
    for package in sorted(names(depends)):
        listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True,
                                timeout=60)
        for path in listed.stdout.splitlines():
            if path.endswith((".ttf", ".otf", ".ttc", ".pfb")):
                folders.add(os.path.dirname(path))
    assert folders, f"no fonts among the dependencies: {depends}"
    return sorted(folders)


class DependencyFontsSession(UserSession):
    """An installed copy that sees only the fonts of the package's
    dependencies, through a private fontconfig configuration (the system's
    rules, without its other folders)."""

    def __init__(self, program, user, font_folders):
        super().__init__(program, user)
        self.font_folders = font_folders

    def start_app(self):
        conf = os.path.join(self.folder, "fonts.conf")
        cache = os.path.join(self.folder, "fontcache")
        os.makedirs(cache, exist_ok=True)
        os.chown(cache, self.uid, self.user.gid)
        with open(conf, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0"?>\n'
                    '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>'
                    + "".join(f"<dir>{folder}</dir>" for folder in self.font_folders)
                    + f"<cachedir>{cache}</cachedir>"
                    '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>\n')
        self.env["FONTCONFIG_FILE"] = conf
        return super().start_app()


def faces_drawn(pid):
    """The font files the process has mapped, each with whether fontconfig
    calls it monospace: the faces it has drawn or measured texts with."""
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as f:
        files = {line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6}
    faces = {}
    for path in sorted(files):
        if path.endswith((".ttf", ".otf", ".ttc", ".pfb")):
            spacing = run(["fc-scan", "--format", "%{spacing}", path]).strip()
            faces[os.path.basename(path)] = spacing == "100"  # FC_MONO
    return faces


def check_proportional(session, what, shot):
    """Every face the program has drawn with, up to `what`, is proportional;
    the screenshot stays beside the evidence."""
    faces = faces_drawn(session.app.pid)
    assert faces, f"no face mapped after {what}"
    mono = sorted(face for face, monospace in faces.items() if monospace)
    assert not mono, f"{what} drawn in a monospace face: {mono} (screenshot {shot})"
    print(f"{what}: drawn in {', '.join(sorted(faces))}")


def run_with_dependency_fonts(program, user, font_folders):
    """With only the dependencies' fonts, fontconfig's sans-serif is Liberation
    Mono: Qt's own message box and menus must not be drawn in it."""
    with DependencyFontsSession(program, user, font_folders) as session:
        monospace = subprocess.run(["fc-match", "--format", "%{spacing}", "sans-serif"],
                                   capture_output=True, text=True, timeout=60,
                                   env=session.env).stdout.strip() == "100"
        print(f"fc-match sans-serif with the dependencies' fonts only: "
              f"{'monospace' if monospace else 'proportional'}")
        main = session.window(MAIN)
        session.wait_above(main)
        session.activate(main)
        # The box of an invalid date, at the close.
        session.type("99999999")
        session.key("alt+q")
        box = session.window(BOX)
        shot = session.screenshot(os.path.join(session.folder, "box.png"), box, frame=True)
        check_proportional(session, "the message box", shot)
        session.activate(box)
        session.key("Return")
        session.wait_gone(BOX)
        # The keyboard menu, a Qt menu of the main window.
        before = set(session.tool(["xdotool", "search", "--onlyvisible", "--pid",
                                   str(session.app.pid), "--name", ""], check=False).split())
        session.activate(main)
        session.key("shift+F10")
        menu = wait_until(
            lambda: set(session.tool(["xdotool", "search", "--onlyvisible", "--pid",
                                      str(session.app.pid), "--name", ""],
                                     check=False).split()) - before,
            what="the keyboard menu")
        shot = session.screenshot(os.path.join(session.folder, "menu.png"),
                                  int(next(iter(menu))))
        check_proportional(session, "the keyboard menu", shot)


def run_with_system_file(program, user):
    """A settings file beside the installed program, not the user's to write:
    it is the one read, and a close reports the refused write as before."""
    folder = os.path.dirname(program)
    beside = os.path.join(folder, "zolvar.ini")
    os.chmod(folder, 0o755)
    try:
        with open(beside, "w", encoding="cp1252", newline="\r\n") as f:
            f.write("[TForm1]\nLabel1_Caption=Fichier du syst\u00e8me\n")
        os.chmod(beside, 0o444)
    finally:
        os.chmod(folder, 0o555)
    try:
        with UserSession(program, user) as session:
            main = wait_until(
                lambda: session.tool(["xdotool", "search", "--onlyvisible", "--name",
                                      "^Fichier du syst"], check=False).split(),
                what="the title stored beside the program")[0]
            session.activate(int(main))
            session.key("alt+q")
            # The refused write is reported (at the close, and again when the
            # window is destroyed unsaved); each box is dismissed.
            boxes = dismiss_boxes(session)
            assert boxes >= 1, "no refused write reported"
            print(f"file beside, read-only: {boxes} refused-write boxes")
            assert session.wait_exit() == 0
            assert not os.path.exists(session.ini_path), "the file beside is the one used"
    finally:
        os.chmod(folder, 0o755)
        os.remove(beside)
        os.chmod(folder, 0o555)


def run_portable(archive, work, user):
    """The archive unpacked in the user's own folder keeps its settings file
    beside the program."""
    with tarfile.open(archive) as tar:
        tar.extractall(work)
    top = os.path.join(work, os.path.basename(archive)[:-len(".tar.gz")])
    for folder, _, files in os.walk(top):
        os.chown(folder, user.uid, user.gid)
        for name in files:
            os.chown(os.path.join(folder, name), user.uid, user.gid)
    program = os.path.join(top, "bin", "zolvar")
    with UserSession(program, user) as session:
        main = session.window(MAIN)
        session.wait_above(main)
        close_without_box(session, main, "alt+q")
        with open(os.path.join(top, "bin", "zolvar.ini"), encoding="cp1252") as f:
            assert keys_in_order(f.read()) == KEYS
        assert not os.path.exists(session.ini_path)


def check(build, work, user):
    started = time.monotonic()
    out = os.path.join(work, "out")
    run(["cpack", "-G", "DEB;TGZ", "-B", out], cwd=build)
    deb = glob.glob(os.path.join(out, "zolvar_*_amd64.deb"))[0]
    archive = glob.glob(os.path.join(out, "zolvar-*-Linux.tar.gz"))[0]
    print(f"built {os.path.basename(deb)} ({os.path.getsize(deb)} bytes) "
          f"in {time.monotonic() - started:.1f} s")
    check_fields(deb)
    check_apt(deb)
    root = os.path.join(work, "root")
    run(["dpkg-deb", "-x", deb, root])
    os.chmod(root, 0o755)
    # A system folder: not the user's to write in.
    os.chmod(os.path.join(root, "usr", "bin"), 0o555)
    check_contents(root)
    check_lintian(deb)
    installed = os.path.join(root, "usr", "bin", "zolvar")
    run_installed(installed, user)
    run_with_dependency_fonts(installed, user, dependency_font_folders(deb))
    run_with_system_file(installed, user)
    run_portable(archive, work, user)


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} path/to/build-folder", file=sys.stderr)
        sys.exit(2)
    build = os.path.abspath(sys.argv[1])
    # A time-out's SIGTERM still removes the user and the folder.
    end_cleanly_on_signals()
    work = tempfile.mkdtemp(prefix="zolvar-package-")
    os.chmod(work, 0o755)
    ok = False
    try:
        with ordinary_user() as user:
            print(f"the program runs as {user.name} (uid {user.uid})")
            check(build, work, user)
        ok = True
        print("PASS check_package")
    except Exception:
        traceback.print_exc()
        print("FAIL check_package")
    finally:
        if ok or os.environ.get("ZOLVAR_E2E_KEEP") != "1":
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"package test: evidence kept in {work}", file=sys.stderr)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()

"""End-to-end harness: runs the real zolvar binary on a private X display.

A Session starts its own Xvfb (free display found with -displayfd) and a
window manager (openbox unless the script is given `--wm NAME`, one of
WINDOW_MANAGERS), copies the binary into a fresh temporary folder (so its zolvar.ini
lands there, beside it), starts it and offers small helpers to find windows
by title, read their _NET_WM_STATE, send keys and take screenshots. Every wait
polls with a timeout; every process it started is ended on exit. Keys go out
only once the intended window holds the focus. SIGTERM ends the run cleanly,
and every child dies with the harness even when it is killed outright.

A test script holds functions named test_* that take a Session, and ends with

    if __name__ == "__main__":
        harness.main(globals())

Run it as `python3 test_x.py path/to/zolvar [--wm NAME]`. Each test gets a fresh Session;
decorate a test with @harness.with_ini(text) to start from a settings file.
ZOLVAR_E2E_KEEP=1 keeps the temporary folders (logs, screenshots) for a look.
"""

import ctypes
import glob
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

DEFAULT_TIMEOUT = float(os.environ.get("ZOLVAR_E2E_TIMEOUT", "30"))


class HarnessError(AssertionError):
    pass


class Terminated(SystemExit):
    """Raised in the harness when it receives SIGTERM, so that every session
    closes (its processes ended, its folder removed) before it exits."""


_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent(parent=os.getpid()):
    """preexec_fn of every child: killed when the harness dies, however it
    dies, so that nothing is left running under PID 1."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
    if os.getppid() != parent:  # the harness died before prctl
        os._exit(1)


def _on_sigterm(signum, frame):
    signal.signal(signal.SIGTERM, signal.SIG_IGN)  # one clean exit is enough
    raise Terminated(128 + signum)


def end_cleanly_on_sigterm():
    """Turns SIGTERM (a CI time-out) into an exception that closes sessions."""
    signal.signal(signal.SIGTERM, _on_sigterm)


def _faketime_candidates():
    try:
        listing = subprocess.run(["dpkg", "-L", "libfaketime"], capture_output=True,
                                 text=True, check=False, preexec_fn=_die_with_parent).stdout
        yield from (line for line in listing.splitlines()
                    if line.endswith("/libfaketime.so.1"))
    except FileNotFoundError:  # not a Debian system
        pass
    try:
        arch = subprocess.run(["gcc", "-print-multiarch"], capture_output=True, text=True,
                              check=False, preexec_fn=_die_with_parent).stdout.strip()
        if arch:
            yield f"/usr/lib/{arch}/faketime/libfaketime.so.1"
    except FileNotFoundError:
        pass
    for prefix in ("/usr/lib", "/usr/lib64", "/usr/local/lib"):
        yield from sorted(glob.glob(f"{prefix}/*/faketime/libfaketime.so.1"))
        yield f"{prefix}/faketime/libfaketime.so.1"


def faketime_library():
    """The path of libfaketime.so.1 on this machine: from its Debian package,
    else in the multiarch library folder, else in the usual library folders."""
    for path in _faketime_candidates():
        if os.path.isfile(path):
            return path
    raise HarnessError("libfaketime.so.1 not found (Debian package libfaketime)")


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls predicate() until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)
        interval = min(interval * 1.5, 0.5)


def spoken_time(t):
    """A time (a time.struct_time) as the clock says it to screen readers:
    "14 heures 05", "1 heure", "9 heures 30"."""
    hours = f"{t.tm_hour} {'heure' if t.tm_hour < 2 else 'heures'}"
    return hours if t.tm_min == 0 else f"{hours} {t.tm_min:02d}"


def clock_texts():
    """What the clock says now or a minute ago (the minute may just turn)."""
    now = time.time()
    return {spoken_time(time.localtime(now - 60)), spoken_time(time.localtime(now))}


def exact_title(title):
    """A POSIX extended regular expression matching exactly this title."""
    return "^" + re.sub(r"([.\[\](){}*+?|^$\\])", r"\\\1", title) + "$"


# The window managers a session can run, by name: the command line, and
# the properties on the root window that say it manages the screen.
WINDOW_MANAGERS = {
    # openbox names itself early in its start, and lists the clients only at
    # its end: a window mapped in between was seen never to be shown.
    "openbox": (["openbox", "--sm-disable"], ["_NET_CLIENT_LIST"]),
    # xfwm4 reads its settings over D-Bus (xfconfd) and ends without them;
    # it lists no clients while it has none.
    "xfwm4": (["xfwm4", "--compositor=off"], ["_NET_SUPPORTED"]),
    "metacity": (["metacity", "--sm-disable", "--compositor=none"], ["_NET_CLIENT_LIST"]),
    "kwin_x11": (["kwin_x11"], ["_NET_CLIENT_LIST"]),
    "icewm": (["icewm"], ["_NET_CLIENT_LIST"]),
    "fluxbox": (["fluxbox"], ["_NET_CLIENT_LIST"]),
}
# Those that need a D-Bus session bus of their own (KWin starts in seconds
# without one, and waits on services that never come with an empty one).
WM_NEEDS_BUS = {"xfwm4"}
DEFAULT_WM = "openbox"


class Session:
    # The window manager of every session of this run (main() sets it from
    # --wm).
    wm = DEFAULT_WM

    def __init__(self, binary, ini_text=None, screen="1024x768x24"):
        self.binary = os.path.abspath(binary)
        self.ini_text = ini_text
        self.screen = screen
        self.folder = None
        self.display = None
        self.app = None
        self._helpers = []  # Xvfb and the window manager, ended in reverse order
        self._pids = {}  # window id -> _NET_WM_PID
        self._mapped = set()  # characters given a key of their own by type()
        self._logs = []  # open log files, closed with the session
        self._copies = []  # further copies of the program (start_copy)
        self._groups = []  # process groups ended with the session

    # -- lifecycle --------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, tb):
        # A run ended by SIGTERM leaves nothing behind; a failure keeps its
        # folder as evidence.
        failed = kind is not None and not issubclass(kind, Terminated)
        if failed:
            self._keep_evidence()
        self.close(keep=failed)
        return False

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="zolvar-e2e-")
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self._start_xvfb()
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "LC_ALL", "LANGUAGE", "XAUTHORITY"):
            env.pop(name, None)
        # A French user: Qt takes date formats from LANG; glibc needs none.
        env.update(DISPLAY=self.display, HOME=home, XDG_RUNTIME_DIR=runtime,
                   LANG="fr_FR.UTF-8", LC_CTYPE="C.UTF-8")
        self.env = env
        self._start_window_manager()
        self.program = os.path.join(self.folder, "zolvar")
        shutil.copy2(self.binary, self.program)
        if self.ini_text is not None:
            with open(self.ini_path, "w", encoding="cp1252", newline="\r\n") as f:
                f.write(self.ini_text)
        self.start_app()

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                stderr=self._log("xvfb.log"),
                start_new_session=True, preexec_fn=_die_with_parent)
            self._helpers.append(xvfb)
            os.close(write_end)
            write_end = None
            data = b""
            deadline = time.monotonic() + DEFAULT_TIMEOUT
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise HarnessError("Xvfb did not report its display")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise HarnessError("Xvfb ended before reporting its display")
                data += chunk
            self.display = ":" + data.decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start_window_manager(self):
        argv, ready = WINDOW_MANAGERS[self.wm]
        env = dict(self.env)
        if self.wm in WM_NEEDS_BUS:
            bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=self._log("wm-dbus.log"),
                start_new_session=True, preexec_fn=_die_with_parent)
            self._helpers.append(bus)
            self._groups.append(bus.pid)  # with the services it starts
            address = bus.stdout.readline().decode().strip()
            if not address:
                raise HarnessError("dbus-daemon gave no address")
            env.update(DBUS_SESSION_BUS_ADDRESS=address)
        if self.wm == "kwin_x11":
            # No compositing: Xvfb has no GPU, and software GL costs seconds.
            env.update(KWIN_COMPOSE="N")
        wm = subprocess.Popen(
            argv, env=env, stdout=subprocess.DEVNULL,
            stderr=self._log("wm.log"),
            start_new_session=True, preexec_fn=_die_with_parent)
        self._helpers.append(wm)

        def managing():
            if wm.poll() is not None:
                raise HarnessError(f"{self.wm} ended with code {wm.returncode} at its start")
            out = self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", *ready],
                            check=False)
            return "window id #" in out and all(f"{name}(" in out for name in ready)

        wait_until(managing, what=f"{self.wm} to manage the screen")

    # Scripts of other sessions (the package check) still call it by its
    # old name.
    _start_openbox = _start_window_manager

    def _log(self, name):
        f = open(os.path.join(self.folder, name), "ab")
        self._logs.append(f)
        return f

    def start_app(self):
        """Starts (or starts again) the program from its temporary folder."""
        self.stdout_path = os.path.join(self.folder, "zolvar.out")
        self.stderr_path = os.path.join(self.folder, "zolvar.err")
        self._pids = {}  # window id -> _NET_WM_PID, for this run of the program
        self.app = subprocess.Popen(
            [self.program], cwd=self.folder, env=self.env,
            stdout=self._log("zolvar.out"), stderr=self._log("zolvar.err"),
            start_new_session=True, preexec_fn=_die_with_parent)
        return self.app

    def start_copy(self):
        """Starts one more copy of the program from the same folder, beside
        the one in self.app; it is ended with the session."""
        copy = subprocess.Popen(
            [self.program], cwd=self.folder, env=self.env,
            stdout=self._log("zolvar.out"), stderr=self._log("zolvar.err"),
            start_new_session=True, preexec_fn=_die_with_parent)
        self._copies.append(copy)
        return copy

    def close(self, keep=False):
        for copy in getattr(self, "_copies", []):
            _end(copy)
        if self.app is not None and self.app.poll() is None:
            _end(self.app)
        for process in reversed(self._helpers):
            _end(process)
        self._helpers = []
        for group in getattr(self, "_groups", []):
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self._groups = []
        for f in self._logs:
            f.close()
        self._logs = []
        if self.folder and not keep and os.environ.get("ZOLVAR_E2E_KEEP") != "1":
            shutil.rmtree(self.folder, ignore_errors=True)

    def _keep_evidence(self):
        try:
            if self.display and self._helpers:
                self.screenshot(os.path.join(self.folder, "failure.png"))
        except Exception:
            pass
        print(f"e2e: evidence kept in {self.folder}", file=sys.stderr)
        for path in (getattr(self, "stderr_path", None),):
            if path and os.path.exists(path):
                with open(path, errors="replace") as f:
                    text = f.read()[-4000:]
                if text:
                    print("--- zolvar stderr ---\n" + text, file=sys.stderr)

    # -- the program ------------------------------------------------------

    @property
    def ini_path(self):
        return os.path.join(self.folder, "zolvar.ini")

    def read_ini(self):
        with open(self.ini_path, encoding="cp1252") as f:
            return f.read()

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end and returns its exit code."""
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"zolvar still running after {timeout:.0f} s") from None

    def running(self):
        return self.app is not None and self.app.poll() is None

    # -- windows ----------------------------------------------------------

    def _run(self, argv, check=True, timeout=DEFAULT_TIMEOUT):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True,
                                timeout=timeout, preexec_fn=_die_with_parent)
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed: {result.stderr.strip()}")
        return result.stdout

    def tool(self, argv, check=True, timeout=DEFAULT_TIMEOUT):
        """Runs an X client (xdotool, xprop, xwininfo...) on this display."""
        return self._run(argv, check=check, timeout=timeout)

    def find_windows(self, title):
        """Ids of the visible windows with exactly this title, now."""
        out = self._run(["xdotool", "search", "--onlyvisible", "--name", exact_title(title)],
                        check=False)
        return [int(line) for line in out.split()]

    def window(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits for a visible window with exactly this title; returns its id."""
        def found():
            ids = self.find_windows(title)
            if not ids and not self.running():
                raise HarnessError(f"zolvar ended (code {self.app.returncode}) "
                                   f"without showing {title!r}")
            return ids
        return wait_until(found, timeout, what=f"a window titled {title!r}")[0]

    def wait_gone(self, title, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: not self.find_windows(title), timeout,
                   what=f"the window {title!r} to close")

    def atoms(self, window, prop):
        """The atoms of a window's list property (empty when unset)."""
        out = self._run(["xprop", "-id", str(window), prop], check=False)
        if "=" not in out:
            return set()
        return {atom.strip() for atom in out.split("=", 1)[1].split(",") if atom.strip()}

    def wm_state(self, window):
        """The atoms of the window's _NET_WM_STATE (empty when unset)."""
        return self.atoms(window, "_NET_WM_STATE")

    def is_above(self, window):
        return "_NET_WM_STATE_ABOVE" in self.wm_state(window)

    def wait_above(self, window, above=True, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: self.is_above(window) == above, timeout,
                   what=f"window {window} {'to be' if above else 'to leave'} _NET_WM_STATE_ABOVE")

    def frame_rect(self, window):
        """(left, top, width, height) of the window with its frame, on screen.
        xwininfo's absolute corner is the client's; _NET_FRAME_EXTENTS adds
        the window manager's frame."""
        info = self.tool(["xwininfo", "-id", str(window)])
        value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        left, top = value("Absolute upper-left X"), value("Absolute upper-left Y")
        width, height = value("Width"), value("Height")
        extents = self.tool(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
        numbers = ([int(n) for n in re.findall(r"\d+", extents.split("=", 1)[-1])]
                   if "=" in extents else [])
        el, er, et, eb = numbers if len(numbers) == 4 else (0, 0, 0, 0)
        return left - el, top - et, width + el + er, height + et + eb

    def assert_centred(self, main, window):
        """The window's frame stands over the centre of the main window's,
        halves truncated toward zero, give or take a pixel."""
        ml, mt, mw, mh = self.frame_rect(main)
        wl, wt, ww, wh = self.frame_rect(window)
        assert abs(wl - (ml + int((mw - ww) / 2))) <= 1, (ml, mw, wl, ww)
        assert abs(wt - (mt + int((mh - wh) / 2))) <= 1, (mt, mh, wt, wh)

    def title(self, window):
        return self._run(["xdotool", "getwindowname", str(window)]).rstrip("\n")

    def activate(self, window):
        """Activates the window and waits until it holds the focus; asks
        again (a few times) when the window manager drops it: xfwm4 was seen
        under load to leave the focus on its own window after a box closed."""
        for attempt in range(3):
            self._run(["xdotool", "windowactivate", "--sync", str(window)])
            try:
                wait_until(lambda: self._focus_now() == window, timeout=3,
                           what=f"window {window} to hold the focus")
                return
            except HarnessError:
                if attempt == 2:
                    raise

    def focused_window(self):
        return int(self._run(["xdotool", "getwindowfocus"]).split()[0])

    def _focus_now(self):
        """The focused window, or None while the focus is on no window."""
        out = self._run(["xdotool", "getwindowfocus"], check=False).split()
        return int(out[0]) if out and out[0].isdigit() else None

    def active_window(self):
        """The window manager's active window (_NET_ACTIVE_WINDOW), or None."""
        out = self._run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False)
        match = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
        return int(match.group(1), 16) or None if match else None

    def _pid_of(self, window):
        """The window's _NET_WM_PID (cached), or None while it has none."""
        if window not in self._pids:
            prop = self._run(["xprop", "-id", str(window), "_NET_WM_PID"], check=False)
            numbers = re.findall(r"= (\d+)", prop)
            if not numbers:
                return None  # not set yet: ask again at the next poll
            self._pids[window] = int(numbers[0])
        return self._pids[window]

    def _transient_for(self, window):
        """The window the given one is transient for (WM_TRANSIENT_FOR), or None."""
        out = self._run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"], check=False)
        match = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
        return int(match.group(1), 16) if match else None

    def _stacking(self):
        out = self._run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out.split("=", 1)[-1])]

    def program_windows(self):
        """The managed windows of the program (and of its copies), bottom to
        top of the stacking order."""
        ours = {p.pid for p in [self.app, *getattr(self, "_copies", [])] if p is not None}
        return [w for w in self._stacking() if self._pid_of(w) in ours]

    def wait_focus(self, window=None, timeout=DEFAULT_TIMEOUT):
        """Waits until the window holds both the X focus and the window
        manager's activation, and returns it. Without a window: until the
        focused window is the active one and no window of its program stands
        over it as its box (a box the program just opened takes the keys,
        not the window under it). Keys sent before that are lost or go elsewhere (an
        Alt+F4 that openbox drops, for one)."""
        seen = {}

        def holds():
            focus, active = self._focus_now(), self.active_window()
            target = window
            if target is None and focus is not None and focus == active:
                # A box of the focused window's program that stands over it
                # (transient for it) is where the keys must go.
                pid = self._pid_of(focus)
                owned = [w for w in self._stacking() if w != focus and pid is not None
                         and self._pid_of(w) == pid and self._transient_for(w) == focus]
                target = owned[-1] if owned else focus
            seen.update(target=target, focus=focus, active=active)
            return target if target is not None and focus == target == active else None

        try:
            return wait_until(holds, timeout, what="the window to hold the focus")
        except HarnessError as error:
            if "timed out" not in str(error):
                raise
            raise HarnessError(
                f"window {seen.get('target')} never got the focus within {timeout:.0f} s "
                f"(focus on {seen.get('focus')}, active {seen.get('active')})") from None

    def close_window(self, window):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW), as
        its close button does: the program gets WM_DELETE_WINDOW."""
        self._run(["wmctrl", "-i", "-c", hex(window)])

    # -- input ------------------------------------------------------------

    def key(self, *keys, window=None):
        """Presses keys in the focused window, e.g. key("Home"), key("alt+q"),
        once the window (by default the program's topmost) holds the focus."""
        self.wait_focus(window)
        self._run(["xdotool", "key", "--delay", "30", *keys])

    def type(self, text, window=None):
        """Types text, once the window (as for key) holds the focus."""
        self._map_characters(text)
        self.wait_focus(window)
        self._run(["xdotool", "type", "--delay", "30", text])

    def _map_characters(self, text):
        """Gives every character of the text that the keyboard lacks (é...) a
        key of its own for the rest of the session. Left to itself, xdotool
        maps such a character on a spare key and takes it back right after
        the keystroke; a program that reads the keymap late (on a loaded
        machine) then sees a key with nothing on it, and the letter is lost."""
        missing = [c for c in dict.fromkeys(text) if ord(c) > 126 and c not in self._mapped]
        if not missing:
            return
        table = self._run(["xmodmap", "-pke"])
        free = [int(code) for code in re.findall(r"^keycode\s+(\d+) =\s*$", table, re.M)]
        for c in missing:
            if not free:
                raise HarnessError(f"no spare key left to type {c!r}")
            # X keysyms: Latin-1 is the code itself, the rest Unicode + 0x1000000.
            keysym = ord(c) if ord(c) <= 0xFF else 0x1000000 + ord(c)
            self._run(["xmodmap", "-e", f"keycode {free.pop()} = {keysym:#x} {keysym:#x}"])
            self._mapped.add(c)

    def click(self, window, x, y, count=1):
        """Clicks (count=2: double-clicks) at x, y in the window's client area."""
        self._run(["xdotool", "mousemove", "--window", str(window), str(x), str(y)])
        self._run(["xdotool", "click", "--repeat", str(count), "--delay", "80", "1"])

    def screenshot(self, path, window=None, frame=False):
        """Saves the window (with its frame if asked) or the whole screen."""
        target = "root" if window is None else str(window)
        self._run(["import", "-display", self.display, "-window", target,
                   *(["-frame"] if frame else []), path])
        return path


def _end(process, grace=5.0):
    """Ends a process we started, politely first."""
    if process.poll() is None:
        try:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=grace)
        except ProcessLookupError:
            pass


def with_ini(text):
    """Decorator: the test starts with this settings file beside the binary."""
    def mark(test):
        test.ini_text = text
        return test
    return mark


def main(namespace, session_class=Session):
    """Runs every test_* function of a script, each with a fresh Session (or
    a fresh session_class, a Session of the script's own)."""
    args = sys.argv[1:]
    if len(args) == 3 and args[1] == "--wm" and args[2] in WINDOW_MANAGERS:
        Session.wm = args.pop()
        args.pop()
    if len(args) != 1:
        print(f"usage: {sys.argv[0]} path/to/zolvar [--wm {'|'.join(WINDOW_MANAGERS)}]",
              file=sys.stderr)
        sys.exit(2)
    binary = args[0]
    end_cleanly_on_sigterm()
    tests = [(name, f) for name, f in namespace.items()
             if name.startswith("test_") and callable(f)]
    failures = 0
    for name, test in tests:
        started = time.monotonic()
        try:
            with session_class(binary, ini_text=getattr(test, "ini_text", None)) as session:
                test(session)
            print(f"PASS {name} ({time.monotonic() - started:.1f} s)")
        except Exception:
            failures += 1
            print(f"FAIL {name} ({time.monotonic() - started:.1f} s)")
            traceback.print_exc()
        sys.stdout.flush()
    print(f"{len(tests) - failures}/{len(tests)} passed")
    sys.exit(1 if failures else 0)

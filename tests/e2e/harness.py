"""End-to-end harness: runs the real zolvar binary on a private X display.

A Session starts its own Xvfb (free display found with -displayfd) and
openbox, copies the binary into a fresh temporary folder (so its zolvar.ini
lands there, beside it), starts it and offers small helpers to find windows
by title, read their _NET_WM_STATE, send keys and take screenshots. Every wait
polls with a timeout; every process it started is ended on exit.

A test script holds functions named test_* that take a Session, and ends with

    if __name__ == "__main__":
        harness.main(globals())

Run it as `python3 test_x.py path/to/zolvar`. Each test gets a fresh Session;
decorate a test with @harness.with_ini(text) to start from a settings file.
ZOLVAR_E2E_KEEP=1 keeps the temporary folders (logs, screenshots) for a look.
"""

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


def exact_title(title):
    """A POSIX extended regular expression matching exactly this title."""
    return "^" + re.sub(r"([.\[\](){}*+?|^$\\])", r"\\\1", title) + "$"


class Session:
    def __init__(self, binary, ini_text=None, screen="1024x768x24"):
        self.binary = os.path.abspath(binary)
        self.ini_text = ini_text
        self.screen = screen
        self.folder = None
        self.display = None
        self.app = None
        self._helpers = []  # Xvfb and openbox, ended in reverse order
        self._logs = []  # open log files, closed with the session

    # -- lifecycle --------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self._keep_evidence()
        self.close(keep=kind is not None)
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
        self._start_openbox()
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
                start_new_session=True)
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

    def _start_openbox(self):
        openbox = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=self._log("openbox.log"),
            start_new_session=True)
        self._helpers.append(openbox)

        def managing():
            out = self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            return "window id #" in out

        wait_until(managing, what="openbox to manage the screen")

    def _log(self, name):
        f = open(os.path.join(self.folder, name), "ab")
        self._logs.append(f)
        return f

    def start_app(self):
        """Starts (or starts again) the program from its temporary folder."""
        self.stdout_path = os.path.join(self.folder, "zolvar.out")
        self.stderr_path = os.path.join(self.folder, "zolvar.err")
        self.app = subprocess.Popen(
            [self.program], cwd=self.folder, env=self.env,
            stdout=self._log("zolvar.out"), stderr=self._log("zolvar.err"),
            start_new_session=True)
        return self.app

    def close(self, keep=False):
        if self.app is not None and self.app.poll() is None:
            _end(self.app)
        for process in reversed(self._helpers):
            _end(process)
        self._helpers = []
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
                                timeout=timeout)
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

    def wm_state(self, window):
        """The atoms of the window's _NET_WM_STATE (empty when unset)."""
        out = self._run(["xprop", "-id", str(window), "_NET_WM_STATE"], check=False)
        if "=" not in out:
            return set()
        return {atom.strip() for atom in out.split("=", 1)[1].split(",") if atom.strip()}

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
        self._run(["xdotool", "windowactivate", "--sync", str(window)])

    def focused_window(self):
        return int(self._run(["xdotool", "getwindowfocus"]).split()[0])

    # -- input ------------------------------------------------------------

    def key(self, *keys):
        """Presses keys in the focused window, e.g. key("Home"), key("alt+q")."""
        self._run(["xdotool", "key", "--delay", "30", *keys])

    def type(self, text):
        self._run(["xdotool", "type", "--delay", "30", text])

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
    an instance of the Session subclass given)."""
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} path/to/zolvar", file=sys.stderr)
        sys.exit(2)
    binary = sys.argv[1]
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

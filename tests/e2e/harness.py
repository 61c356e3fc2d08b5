"""The end-to-end session: the real zolvar binary on a private X display.

A Session starts its own Xvfb and a window manager (xserver.py; openbox
unless another of xserver.WINDOW_MANAGERS is asked for), copies the binary
into a fresh temporary folder (so its zolvar.ini lands there, beside it),
optionally writes a settings file there, and starts it. Its helpers find
windows and read their properties (xqueries.py), send keys once the
intended window holds the focus (keys.py), click and take screenshots.
Every process it started is ended when it closes; a failed session keeps its
folder (logs, a screenshot) as evidence, and ZOLVAR_E2E_KEEP=1 keeps every
folder.

The tests get a fresh Session per test from the `session` fixture of
conftest.py; a script with a Session of its own gives it as the
`session_class` fixture. Other scripts use it as a context manager:

    with harness.Session(binary) as session:
        session.window(program.MAIN)
"""

import os
import shutil
import subprocess
import sys
import tempfile

from keys import Keyboard
from waiting import DEFAULT_TIMEOUT, HarnessError
from xqueries import WindowQueries
from xserver import DEFAULT_WM, Terminated, XServer, desktop_env, die_with_parent, end_process


class Session(WindowQueries, Keyboard):

    def __init__(self, binary, ini_text=None, wm=DEFAULT_WM, screen="1024x768x24"):
        self.binary = os.path.abspath(binary)
        self.ini_text = ini_text
        self.wm = wm
        self.screen = screen
        self.folder = None
        self.display = None
        self.app = None
        self.xserver = XServer(screen, log=self._log)
        self._helpers = []  # processes of the session's own (buses), ended in reverse order
        self._pids = {}  # window id -> _NET_WM_PID
        self._mapped = set()  # characters given a key of their own by type()
        self._logs = []  # open log files, closed with the session
        self._copies = []  # further copies of the program (start_copy)

    # -- lifecycle --------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, tb):
        # A run ended by a signal leaves nothing behind; a failure keeps its
        # folder as evidence.
        failed = kind is not None and not issubclass(kind, Terminated)
        if failed:
            self._keep_evidence()
        self.close(keep=failed)
        return False

    def _start_desktop(self):
        """A temporary folder with a home and a runtime folder, an Xvfb and
        the window manager: everything but the program."""
        self.folder = tempfile.mkdtemp(prefix="zolvar-e2e-")
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.display = self.xserver.start_xvfb()
        self.env = desktop_env(self.display, home, runtime)
        self.xserver.start_window_manager(self.wm, self.env)

    def _start(self):
        self._start_desktop()
        self.program = os.path.join(self.folder, "zolvar")
        shutil.copy2(self.binary, self.program)
        if self.ini_text is not None:
            with open(self.ini_path, "w", encoding="cp1252", newline="\r\n") as f:
                f.write(self.ini_text)
        self.start_app()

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
            start_new_session=True, preexec_fn=die_with_parent)
        return self.app

    def start_copy(self):
        """Starts one more copy of the program from the same folder, beside
        the one in self.app; it is ended with the session."""
        copy = subprocess.Popen(
            [self.program], cwd=self.folder, env=self.env,
            stdout=self._log("zolvar.out"), stderr=self._log("zolvar.err"),
            start_new_session=True, preexec_fn=die_with_parent)
        self._copies.append(copy)
        return copy

    def processes(self):
        """Every process the session started and still holds: the program
        and its copies, its own helpers, the X server and window manager."""
        return [p for p in [self.app, *self._copies, *self._helpers, *self.xserver.processes]
                if p is not None]

    def close(self, keep=False):
        for copy in self._copies:
            end_process(copy)
        if self.app is not None and self.app.poll() is None:
            end_process(self.app)
        for process in reversed(self._helpers):
            end_process(process)
        self._helpers = []
        self.xserver.close()
        for f in self._logs:
            f.close()
        self._logs = []
        if self.folder and not keep and os.environ.get("ZOLVAR_E2E_KEEP") != "1":
            shutil.rmtree(self.folder, ignore_errors=True)

    def _keep_evidence(self):
        try:
            if self.display and self.xserver.running():
                self.screenshot(os.path.join(self.folder, "failure.png"))
        except Exception:
            pass
        print(f"e2e: evidence kept in {self.folder}", file=sys.stderr)
        path = getattr(self, "stderr_path", None)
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

    # -- the display ------------------------------------------------------

    def _run(self, argv, check=True, timeout=DEFAULT_TIMEOUT):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True,
                                timeout=timeout, preexec_fn=die_with_parent)
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed: {result.stderr.strip()}")
        return result.stdout

    def tool(self, argv, check=True, timeout=DEFAULT_TIMEOUT):
        """Runs an X client (xdotool, xprop, xwininfo...) on this display."""
        return self._run(argv, check=check, timeout=timeout)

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

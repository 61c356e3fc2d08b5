"""A private X display: Xvfb on a free display number (found with
-displayfd) and a window manager on it, and the ending of the processes a
test starts. Every child dies with the process that started it, however
that one dies (its parent-death signal), so that nothing is left running
under PID 1; a signal that ends the run (a CI time-out) becomes Terminated,
so that every session closes first."""

import ctypes
import os
import select
import signal
import subprocess
import time

from waiting import DEFAULT_TIMEOUT, HarnessError, wait_until


class Terminated(KeyboardInterrupt):
    """Raised when the run gets SIGTERM, SIGHUP or SIGINT: an interrupt, so
    that pytest ends the run (not just the test) after closing the
    sessions; `code` is the exit status the run then ends with."""

    def __init__(self, signum):
        super().__init__(f"ended by signal {signum}")
        self.code = 128 + signum


_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)
_ENDING_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


def die_with_parent(parent=os.getpid()):
    """preexec_fn of every child: killed when the test run dies, however it
    dies, so that nothing is left running under PID 1."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
    if os.getppid() != parent:  # the run died before prctl
        os._exit(1)


def _on_signal(signum, frame):
    for ending in _ENDING_SIGNALS:  # one clean end is enough
        signal.signal(ending, signal.SIG_IGN)
    raise Terminated(signum)


def end_cleanly_on_signals():
    """Turns SIGTERM (a CI time-out), SIGHUP and SIGINT into Terminated."""
    for ending in _ENDING_SIGNALS:
        signal.signal(ending, _on_signal)


def end_process(process, grace=5.0):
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


def desktop_env(display, home, runtime, unset=()):
    """The environment of a French user's desktop on this display, with no
    Wayland or forced Qt platform from the caller's."""
    env = dict(os.environ)
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "LC_ALL", "LANGUAGE", "XAUTHORITY",
                 *unset):
        env.pop(name, None)
    # Qt takes date formats from LANG; glibc needs no French locale.
    env.update(DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime,
               LANG="fr_FR.UTF-8", LC_CTYPE="C.UTF-8")
    return env


# The window managers a display can run, by name: the command line, and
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
# Files a window manager reads from the session's home: fluxbox's default
# style sets a wallpaper with fbsetbg, which fails on Xvfb and says so in an
# xmessage window that takes the focus at any moment.
WM_HOME_FILES = {"fluxbox": {".fluxbox/overlay": "background: none\n"}}
# Those that need a D-Bus session bus of their own (KWin starts in seconds
# without one, and waits on services that never come with an empty one).
WM_NEEDS_BUS = {"xfwm4"}
DEFAULT_WM = "openbox"


class XServer:
    """Xvfb and a window manager, ended in reverse order by close(). Their
    output goes to log(name), a function giving an open file, or nowhere."""

    def __init__(self, screen="1024x768x24", log=None):
        self.screen = screen
        self.display = None
        self.processes = []  # ended in reverse order
        self.groups = []  # process groups killed at the end
        self._log = log or (lambda name: subprocess.DEVNULL)

    def start_xvfb(self):
        """Starts Xvfb and returns its display, ":N"."""
        read_end, write_end = os.pipe()
        try:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                stderr=self._log("xvfb.log"),
                start_new_session=True, preexec_fn=die_with_parent)
            self.processes.append(xvfb)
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
            return self.display
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def start_window_manager(self, name, env):
        """Starts the window manager (a key of WINDOW_MANAGERS) in env, which
        names the display, and waits until it manages the screen."""
        argv, ready = WINDOW_MANAGERS[name]
        env = dict(env)
        for path, text in WM_HOME_FILES.get(name, {}).items():
            path = os.path.join(env["HOME"], path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        if name in WM_NEEDS_BUS:
            bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=self._log("wm-dbus.log"),
                start_new_session=True, preexec_fn=die_with_parent)
            self.processes.append(bus)
            self.groups.append(bus.pid)  # with the services it starts
            address = bus.stdout.readline().decode().strip()
            if not address:
                raise HarnessError("dbus-daemon gave no address")
            env.update(DBUS_SESSION_BUS_ADDRESS=address)
        if name == "kwin_x11":
            # No compositing: Xvfb has no GPU, and software GL costs seconds.
            env.update(KWIN_COMPOSE="N")
        wm = subprocess.Popen(
            argv, env=env, stdout=subprocess.DEVNULL, stderr=self._log("wm.log"),
            start_new_session=True, preexec_fn=die_with_parent)
        self.processes.append(wm)

        def managing():
            if wm.poll() is not None:
                raise HarnessError(f"{name} ended with code {wm.returncode} at its start")
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", *ready],
                                 env=env, capture_output=True, text=True,
                                 timeout=DEFAULT_TIMEOUT, preexec_fn=die_with_parent).stdout
            return "window id #" in out and all(f"{atom}(" in out for atom in ready)

        wait_until(managing, what=f"{name} to manage the screen")

    def running(self):
        return bool(self.processes)

    def close(self):
        for process in reversed(self.processes):
            end_process(process)
        self.processes = []
        for group in self.groups:
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.groups = []

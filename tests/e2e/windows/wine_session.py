"""The end-to-end session of zolvar.exe: the harness's private Xvfb and
window manager, the program copied as zolvar.exe into a fresh folder (its
zolvar.ini lands beside it) and started under Wine. Wine's own server is
ended with the session, so that nothing stays behind."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import harness  # noqa: E402
from waiting import HarnessError, wait_until  # noqa: E402
from xserver import die_with_parent  # noqa: E402

# The prefix the Windows build made (scripts/windows/build.sh), and Wine
# kept quiet, with no offer to install Mono or Gecko.
WINE_ENV = {
    "WINEPREFIX": os.environ.get("WINEPREFIX") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
        "zolvar-windows", "wineprefix"),
    "WINEDEBUG": os.environ.get("WINEDEBUG", "-all"),
    "WINEDLLOVERRIDES": "mscoree,mshtml=",
}


def end_wine():
    """Ends the prefix's Wine server and every program it runs, and waits."""
    env = {**os.environ, **WINE_ENV}
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)
    subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


class WineSession(harness.Session):

    # Windows functions whose calls by the program Wine writes to its error
    # output ("user32.MessageBeep"...), with their arguments.
    traced = ()

    def _start(self):
        # A Wine server left by a program run without this display (the unit
        # tests) would keep a desktop that shows no window here.
        end_wine()
        self._start_desktop()
        self.env.update(WINE_ENV)
        if self.traced:
            # reg answers in UTF-16: its output is not read.
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Debug", "/v",
                            "RelayInclude", "/t", "REG_SZ", "/d", ";".join(self.traced), "/f"],
                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True, timeout=60, preexec_fn=die_with_parent)
            self.env["WINEDEBUG"] = "+relay"
        self.program = os.path.join(self.folder, "zolvar.exe")
        shutil.copy2(self.binary, self.program)
        if self.ini_text is not None:
            with open(self.ini_path, "w", encoding="cp1252", newline="\r\n") as f:
                f.write(self.ini_text)
        self.start_app()

    def start_app(self):
        self.stdout_path = os.path.join(self.folder, "zolvar.out")
        self.stderr_path = os.path.join(self.folder, "zolvar.err")
        self._pids = {}
        self.app = subprocess.Popen(
            ["wine", self.program], cwd=self.folder, env=self.env,
            stdout=self._log("zolvar.out"), stderr=self._log("zolvar.err"),
            start_new_session=True, preexec_fn=die_with_parent)
        return self.app

    def close(self, keep=False):
        super().close(keep)
        # Wine's server outlives its last program for a while: ended now.
        end_wine()

    def clipboard(self):
        """The text on the X clipboard, which Wine shares with Windows'."""
        return self._run(["xclip", "-o", "-selection", "clipboard"], check=False)

    def field_text(self, other_than=None):
        """What the focused field shows, copied with Ctrl+A, Ctrl+C (once
        the clipboard holds something other than `other_than`)."""
        self.key("ctrl+a", "ctrl+c")
        return wait_until(lambda: (t := self.clipboard().strip()) and t != other_than and t,
                          timeout=10, what="the field's text on the clipboard")

    def traced_calls(self, function):
        """The traced calls to `function` so far, as Wine wrote them."""
        with open(self.stderr_path, errors="replace") as f:
            return [line for line in f if f"{function}(" in line and "Call " in line]


__all__ = ["WineSession", "HarnessError"]

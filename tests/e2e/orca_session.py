"""A harness session with Debian's screen reader, Orca, listening: what a
blind user hears is read from Orca's debug log, one `SPEECH OUTPUT` line per
utterance (as Orca's own regression tests read it).

Before the program starts, the session sets up a desktop of its own: private
HOME and XDG folders, a private D-Bus session bus (from which the AT-SPI
accessibility bus and dconf are started on demand), the two gsettings keys
that turn a desktop's accessibility on, speech-dispatcher speaking French
through espeak-ng into ALSA's null device (without a working audio output
Orca waits on its speech), and Orca itself, started through
orca_launcher.py. Qt's bridge is not forced on: the program finds the screen
reader as it would on a desktop.

Every process the session starts is in one process group, ended with the
session; a guard process, which outlives the harness, ends the group should
the harness be killed outright. Waits are on lines of the log, each bounded.
"""

import atexit
import os
import re
import signal
import socket
import subprocess
import sys
import time

import harness
from waiting import DEFAULT_TIMEOUT, HarnessError, wait_until
from xserver import die_with_parent, end_process

HERE = os.path.dirname(os.path.abspath(__file__))

# speech-dispatcher's configuration: espeak-ng in French, into ALSA's null
# device, its own log kept short.
SPEECHD_CONF = """\
LogLevel 1
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
DefaultLanguage "fr"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
"""

# Orca's own customisations (its orca-customizations.py): Orca+N presents
# the last notification from Orca's history, a command Orca 43 has but
# leaves without a key.
ORCA_CUSTOMIZATIONS = """\
import orca.common_keyboardmap as keymaps
keymaps.keymap = tuple(
    ("n", keymaps.defaultModifierMask, keymaps.ORCA_MODIFIER_MASK, *entry[3:])
    if entry[3] == "repeatLastNotificationMessageHandler" else entry
    for entry in keymaps.keymap)
"""

# The locale of a French desktop, made by scripts/deps.sh.
FRENCH_LOCALE = "fr_FR.UTF-8"


def locale_installed(name):
    """Whether glibc has the locale `name` (locale -a spells utf8 its way)."""
    wanted = name.lower().replace("utf-8", "utf8")
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout
    return wanted in listed.lower().split()


# "SPEECH OUTPUT: 'text'" then, as Orca 43 writes it, the voice: " voice=x",
# "{...}", " {...}" or "[{...}]".
_SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?\s*(?:\[?\{.*\}\]?)?$", re.S)
# "BRAILLE LINE:  'text'", the whole line Orca shows (a display or not).
_BRAILLE = re.compile(r"BRAILLE LINE:  '(.*)'$", re.S)
_TIMESTAMP = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")


class SpeechLog:
    """Orca's debug log read as it grows: its lines, and its utterances."""

    def __init__(self, path):
        self.path = path
        self._offset = 0
        self._partial = b""  # a line Orca has not ended yet
        self.lines = []  # one record per entry, continuation lines joined

    def poll(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
                self._offset = f.tell()
        except FileNotFoundError:
            return self.lines
        complete, _, self._partial = (self._partial + data).rpartition(b"\n")
        if not complete:
            return self.lines
        for line in complete.decode("utf-8", errors="replace").split("\n"):
            # A record of several lines goes on with indented lines.
            if line.startswith(" " * 18) and self.lines:
                self.lines[-1] += "\n" + line[18:]
            else:
                self.lines.append(line)
        return self.lines

    def mark(self):
        """A place in the log: what comes after it is what follows."""
        self.poll()
        return len(self.lines)

    def utterances(self, since=0):
        """What Orca spoke since a mark, in order."""
        spoken = []
        for line in self.poll()[since:]:
            line = _TIMESTAMP.sub("", line)
            if line.startswith("SPEECH OUTPUT: "):
                match = _SPEECH.match(line)
                spoken.append(match.group(1) if match else line[len("SPEECH OUTPUT: "):])
        return spoken

    def braille(self, since=0):
        """What Orca put on the braille line since a mark, in order (its
        flashed messages included)."""
        shown = []
        for line in self.poll()[since:]:
            match = _BRAILLE.match(_TIMESTAMP.sub("", line))
            if match:
                shown.append(match.group(1))
        return shown

    def contains(self, text, since=0):
        return any(text in line for line in self.poll()[since:])


class ProcessGroup:
    """The screen reader's processes in one process group: the first one
    started leads it, the others join it. A guard process of its own session
    holds a pipe from the harness and kills the group when the pipe closes,
    that is when the harness ends however it ends."""

    def __init__(self):
        self.leader = None
        self.processes = []
        self._guard = None

    def _join(self):
        die_with_parent()
        # A group of its own for the leader, the leader's for the others
        # (a process may only join a group of its own session).
        os.setpgid(0, self.leader.pid if self.leader is not None else 0)

    def start(self, argv, **kwargs):
        if self.leader is None:
            process = subprocess.Popen(argv, preexec_fn=self._join, **kwargs)
            self.leader = process
            self._guard = subprocess.Popen(
                ["sh", "-c", 'read _ ; kill -KILL -- "-$1" 2>/dev/null', "guard",
                 str(process.pid)],
                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
        else:
            process = subprocess.Popen(argv, preexec_fn=self._join, **kwargs)
        self.processes.append(process)
        return process

    def end(self, grace=5.0):
        """SIGTERM to the whole group, then SIGKILL to what is left."""
        if self.leader is None:
            return
        pgid = self.leader.pid
        try:
            os.killpg(pgid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + grace
        for process in self.processes:
            try:
                process.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
        # Also what the started ones started (the buses' services).
        try:
            os.killpg(pgid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        for process in self.processes:
            try:
                process.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                pass
        if self._guard is not None:
            self._guard.kill()
            self._guard.wait()
            self._guard.stdin.close()
        self.leader = None
        self.processes = []
        self._guard = None


_groups = []


def _end_all_groups():
    for group in list(_groups):
        group.end()


atexit.register(_end_all_groups)


class OrcaSession(harness.Session):
    """A harness session whose program starts once Orca listens, Orca and
    speech-dispatcher in LOCALE (the program in the harness's French)."""

    ORCA_TIMEOUT = max(60.0, DEFAULT_TIMEOUT * 2)
    LOCALE = FRENCH_LOCALE
    LANGUAGE = "fr_FR:fr"
    # Orca's own customisations for this session.
    CUSTOMIZATIONS = ORCA_CUSTOMIZATIONS

    def start_app(self):
        if getattr(self, "speech", None) is None:
            self._start_desktop_services(accessibility=True)
            self._start_orca()
        return super().start_app()

    def _start_desktop_services(self, accessibility):
        """The session bus, the desktop's two accessibility keys set to
        `accessibility`, and speech-dispatcher; no screen reader yet."""
        self.group = ProcessGroup()
        _groups.append(self.group)
        home = self.env["HOME"]
        xdg = {"XDG_CONFIG_HOME": ".config", "XDG_DATA_HOME": ".local/share",
               "XDG_CACHE_HOME": ".cache", "XDG_STATE_HOME": ".local/state"}
        for name, folder in xdg.items():
            path = os.path.join(home, folder)
            os.makedirs(path, exist_ok=True)
            self.env[name] = path
        for name in ("AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                     "QT_ACCESSIBILITY", "NO_AT_BRIDGE", "GTK_MODULES",
                     "SPEECHD_ADDRESS", "GSETTINGS_BACKEND"):
            self.env.pop(name, None)

        bus = self.group.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=self.env, stdout=subprocess.PIPE,
                               stderr=self._log("dbus.log"))
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise HarnessError("dbus-daemon gave no address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.set_accessibility(accessibility)

        # Orca and speech-dispatcher in French, as a French desktop runs
        # them: in the French locale, from which Orca chooses the voice's
        # language (under a C locale Python would tell it en_US) and gettext
        # its own messages and the role names. speech-dispatcher ends at
        # once on a locale that is not installed. No server started by Orca
        # itself: it would leave the process group.
        if not locale_installed(self.LOCALE):
            raise HarnessError(f"the locale {self.LOCALE} is not installed: "
                               "run scripts/deps.sh")
        self.speech_env = dict(self.env, LANG=self.LOCALE, LANGUAGE=self.LANGUAGE,
                               SPEECHD_CMD="/bin/false")
        for name in ("LC_ALL", "LC_CTYPE", "LC_MESSAGES"):
            self.speech_env.pop(name, None)
        conf = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(conf, exist_ok=True)
        self.speechd_protocol = os.path.join(self.folder, "speechd-protocol.log")
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
            f.write(f'CustomLogFile "protocol" "{self.speechd_protocol}"\n')
        # In the foreground (-s), in the group, at the socket Orca looks for.
        speechd = self.group.start(["speech-dispatcher", "-s", "-t", "0", "-C", conf],
                                   env=self.speech_env, stdout=self._log("speechd.out"),
                                   stderr=subprocess.STDOUT)
        socket_path = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher",
                                   "speechd.sock")

        def listening():
            if speechd.poll() is not None:
                raise HarnessError(
                    f"speech-dispatcher ended (code {speechd.returncode}), see speechd.out")
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                try:
                    probe.connect(socket_path)
                except OSError:
                    return False
            return True
        wait_until(listening, what="speech-dispatcher to listen")

    def set_accessibility(self, on):
        """Sets the keys a desktop sets when its user turns the screen reader
        on or off; the accessibility bus tells programs from them."""
        value = "true" if on else "false"
        for schema, key in (("org.gnome.desktop.a11y.applications", "screen-reader-enabled"),
                            ("org.gnome.desktop.interface", "toolkit-accessibility")):
            self._run(["gsettings", "set", schema, key, value])
            kept = self._run(["gsettings", "get", schema, key]).strip()
            if kept != value:
                raise HarnessError(f"gsettings kept {schema} {key} = {kept!r}")

    def _start_orca(self):
        orca_folder = os.path.join(self.env["XDG_DATA_HOME"], "orca")
        os.makedirs(orca_folder, exist_ok=True)
        with open(os.path.join(orca_folder, "orca-customizations.py"), "w") as f:
            f.write(self.CUSTOMIZATIONS)
        self.orca_log = os.path.join(self.folder, "orca.log")
        self.speech = SpeechLog(self.orca_log)
        self.orca = self.group.start(
            ["/usr/bin/python3", os.path.join(HERE, "orca_launcher.py"), "--replace",
             f"--debug-file={self.orca_log}"],
            env=self.speech_env, cwd=self.folder, stdout=self._log("orca.out"),
            stderr=subprocess.STDOUT)
        self.wait_log("ORCA: Starting ATSPI registry.", timeout=self.ORCA_TIMEOUT,
                      what="Orca to listen")


    def close(self, keep=False):
        group = getattr(self, "group", None)
        if group is not None:
            # The program first, while its buses are up, then Orca and the
            # buses, while the display is.
            if self.app is not None and self.app.poll() is None:
                end_process(self.app)
            group.end()
            if group in _groups:
                _groups.remove(group)
        super().close(keep)

    def _keep_evidence(self):
        super()._keep_evidence()
        speech = getattr(self, "speech", None)
        if speech is not None:
            print("--- what Orca spoke ---\n" + "\n".join(speech.utterances()[-60:]),
                  file=sys.stderr)

    # -- listening --------------------------------------------------------

    def speech_languages(self):
        """The languages Orca has set on speech-dispatcher (SSIP's
        `SET self LANGUAGE`), in order, read from speech-dispatcher's own
        log of its protocol."""
        try:
            with open(self.speechd_protocol, encoding="utf-8", errors="replace") as f:
                log = f.read()
        except FileNotFoundError:
            return []
        return re.findall(r"SET SELF LANGUAGE (\S+)", log, re.I)

    def wait_log(self, text, since=0, timeout=DEFAULT_TIMEOUT, what=None):
        """Waits for a line of Orca's log holding `text`."""
        def found():
            if self.orca.poll() is not None:
                raise HarnessError(f"Orca ended (code {self.orca.returncode})")
            return self.speech.contains(text, since)
        wait_until(found, timeout, what=what or f"Orca's log to say {text!r}")

    def say(self, keys, predicate, what):
        """Presses keys and waits until Orca says what the predicate expects;
        returns the mark taken before the keys."""
        mark = self.speech.mark()
        self.key(*keys)
        self.wait_spoken(predicate, since=mark, what=what)
        return mark

    def wait_spoken(self, predicate, since=0, timeout=DEFAULT_TIMEOUT, what="speech"):
        """Waits for an utterance since the mark for which predicate(text)
        holds, and returns it."""
        def found():
            if self.orca.poll() is not None:
                raise HarnessError(f"Orca ended (code {self.orca.returncode})")
            return next((u for u in self.speech.utterances(since) if predicate(u)), None)
        try:
            return wait_until(found, timeout, what=what)
        except HarnessError as error:
            raise HarnessError(
                f"{error}; spoken since: {self.speech.utterances(since)}") from None

    def wait_braille(self, predicate, since=0, timeout=DEFAULT_TIMEOUT, what="braille"):
        """Waits for a braille line since the mark for which predicate(text)
        holds, and returns it."""
        def found():
            if self.orca.poll() is not None:
                raise HarnessError(f"Orca ended (code {self.orca.returncode})")
            return next((b for b in self.speech.braille(since) if predicate(b)), None)
        try:
            return wait_until(found, timeout, what=what)
        except HarnessError as error:
            raise HarnessError(
                f"{error}; braille since: {self.speech.braille(since)}") from None

    def wait_quiet(self, quiet=2.0, timeout=DEFAULT_TIMEOUT):
        """Waits until Orca has spoken nothing for `quiet` seconds (its log
        may still grow with events it does not speak): what the last key
        caused has been said. Returns the mark after it."""
        last = len(self.speech.utterances())
        last_change = time.monotonic()
        deadline = last_change + timeout
        while time.monotonic() < deadline:
            time.sleep(0.1)
            if self.orca.poll() is not None:
                raise HarnessError(f"Orca ended (code {self.orca.returncode})")
            now = len(self.speech.utterances())
            if now != last:
                last, last_change = now, time.monotonic()
            elif time.monotonic() - last_change >= quiet:
                return self.speech.mark()
        raise HarnessError(f"Orca still speaking after {timeout:.0f} s")


class EnglishOrcaSession(OrcaSession):
    """An English desktop: Orca, speech-dispatcher and the program in en_US."""

    LOCALE = "en_US.UTF-8"
    LANGUAGE = "en_US:en"

    def start_app(self):
        self.env["LANG"] = self.LOCALE
        return super().start_app()


class LateOrcaSession(OrcaSession):
    """A desktop whose accessibility is off when the program starts: the
    accessibility bus's service runs and says IsEnabled false. The test
    turns it on and starts Orca later (start_screen_reader)."""

    def start_app(self):
        if getattr(self, "group", None) is None:
            self._start_desktop_services(accessibility=False)
            # The status service, as a desktop runs it from its start; only
            # its status is asked: the accessibility bus's address, once
            # asked, stands on the root window, where Qt would find it.
            if self.a11y_status() != (False, False):
                raise HarnessError(f"accessibility on before the program: {self.a11y_status()}")
        return harness.Session.start_app(self)

    def a11y_status(self):
        """IsEnabled and ScreenReaderEnabled, as the status service says."""
        def read(name):
            out = self._run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                             "--object-path", "/org/a11y/bus", "--method",
                             "org.freedesktop.DBus.Properties.Get", "org.a11y.Status", name])
            return "true" in out
        return read("IsEnabled"), read("ScreenReaderEnabled")

    def bus_address_on_root(self):
        """The accessibility bus's address on the root window, if any."""
        out = self._run(["xprop", "-root", "AT_SPI_BUS"], check=False)
        return "=" in out

    def start_screen_reader(self):
        """The user turns the screen reader on: the desktop's keys, then
        Orca."""
        self.set_accessibility(True)
        self._start_orca()


class TooltipOrcaSession(OrcaSession):
    """Orca with its "speak tooltips" setting on (off by default)."""

    CUSTOMIZATIONS = ORCA_CUSTOMIZATIONS + "import orca.settings\norca.settings.presentToolTips = True\n"

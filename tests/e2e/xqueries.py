"""What the X server and the window manager say of the program's windows:
titles, properties, frames, the stacking order and the focus, read with
xdotool, xprop, xwininfo and wmctrl on the session's display."""

import re

from waiting import DEFAULT_TIMEOUT, HarnessError, wait_until


def exact_title(title):
    """A POSIX extended regular expression matching exactly this title."""
    return "^" + re.sub(r"([.\[\](){}*+?|^$\\])", r"\\\1", title) + "$"


class WindowQueries:
    """Mixed into the session, which gives _run(argv, check), running(), the
    program's processes (app, _copies) and a _pids cache."""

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

    def title(self, window):
        return self._run(["xdotool", "getwindowname", str(window)]).rstrip("\n")

    # -- properties -------------------------------------------------------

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

    # -- frames and stacking ----------------------------------------------

    def frame_rect(self, window):
        """(left, top, width, height) of the window with its frame, on screen.
        xwininfo's absolute corner is the client's; _NET_FRAME_EXTENTS adds
        the window manager's frame."""
        info = self._run(["xwininfo", "-id", str(window)])
        value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        left, top = value("Absolute upper-left X"), value("Absolute upper-left Y")
        width, height = value("Width"), value("Height")
        extents = self._run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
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

    def _stacking(self):
        out = self._run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out.split("=", 1)[-1])]

    def program_windows(self):
        """The managed windows of the program (and of its copies), bottom to
        top of the stacking order."""
        ours = {p.pid for p in [self.app, *self._copies] if p is not None}
        return [w for w in self._stacking() if self._pid_of(w) in ours]

    # -- focus ------------------------------------------------------------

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

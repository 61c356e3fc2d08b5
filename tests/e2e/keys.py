"""Keys and typed text for the program, through XTEST (xdotool), sent only
once the intended window holds the focus."""

import re

from waiting import HarnessError


class Keyboard:
    """Mixed into the session, which gives _run(argv) and wait_focus(window)."""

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

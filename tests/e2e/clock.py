"""What the main window's clock says to screen readers."""

import time


def spoken_time(t):
    """A time (a time.struct_time) as the clock says it to screen readers:
    "14 heures 05", "1 heure", "9 heures 30"."""
    hours = f"{t.tm_hour} {'heure' if t.tm_hour < 2 else 'heures'}"
    return hours if t.tm_min == 0 else f"{hours} {t.tm_min:02d}"


def clock_texts():
    """What the clock says now or a minute ago (the minute may just turn)."""
    now = time.time()
    return {spoken_time(time.localtime(now - 60)), spoken_time(time.localtime(now))}

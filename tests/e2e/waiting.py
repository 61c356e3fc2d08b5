"""Bounded waits: every wait of the end-to-end tests polls with a timeout."""

import os
import time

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

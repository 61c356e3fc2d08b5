"""Starts Debian's Orca (/usr/bin/orca) as the end-to-end tests need it:
its debug log written line by line, so that a test can wait on what it says
as it says it, and kept to its own test session. Run with the system's
Python: `python3 orca_launcher.py --replace --debug-file=FILE`.

Orca's own start-up looks for other copies of itself by name among all the
user's processes (`pgrep -u UID -x orca`), kills them with --replace and
refuses to start without it. On a machine where two test runs (or a user's
own Orca) share one user, that would end the other run's reader. Here Orca
sees only itself, and names its process orca-e2e so that no other Orca's
--replace reaches it either. Nothing else of Orca is changed.
"""

import builtins
import runpy
import sys

ORCA = "/usr/bin/orca"


def line_buffered_open(path, mode="r", *args, **kwargs):
    """open() for Orca's main: its debug file, opened for writing, flushes
    every line."""
    if "w" in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return builtins.open(path, mode, *args, **kwargs)


def main():
    orca = runpy.run_path(ORCA, run_name="orca_e2e")
    set_name = orca["setProcessName"]
    main_globals = orca["main"].__globals__
    main_globals["open"] = line_buffered_open
    main_globals["otherOrcas"] = lambda: []
    main_globals["setProcessName"] = lambda name: set_name("orca-e2e")
    sys.argv = [ORCA, *sys.argv[1:]]
    sys.exit(orca["main"]())


if __name__ == "__main__":
    main()

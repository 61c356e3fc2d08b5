"""Where this machine keeps libfaketime, to start the program on a clock of
the test's choosing."""

import glob
import os
import subprocess

from waiting import HarnessError
from xserver import die_with_parent


def _candidates():
    try:
        listing = subprocess.run(["dpkg", "-L", "libfaketime"], capture_output=True,
                                 text=True, check=False, preexec_fn=die_with_parent).stdout
        yield from (line for line in listing.splitlines()
                    if line.endswith("/libfaketime.so.1"))
    except FileNotFoundError:  # not a Debian system
        pass
    try:
        arch = subprocess.run(["gcc", "-print-multiarch"], capture_output=True, text=True,
                              check=False, preexec_fn=die_with_parent).stdout.strip()
        if arch:
            yield f"/usr/lib/{arch}/faketime/libfaketime.so.1"
    except FileNotFoundError:
        pass
    for prefix in ("/usr/lib", "/usr/lib64", "/usr/local/lib"):
        yield from sorted(glob.glob(f"{prefix}/*/faketime/libfaketime.so.1"))
        yield f"{prefix}/faketime/libfaketime.so.1"


def faketime_library():
    """The path of libfaketime.so.1 on this machine: from its Debian package,
    else in the multiarch library folder, else in the usual library folders."""
    for path in _candidates():
        if os.path.isfile(path):
            return path
    raise HarnessError("libfaketime.so.1 not found (Debian package libfaketime)")

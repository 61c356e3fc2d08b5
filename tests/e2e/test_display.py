"""No display to reach: the program says so in French, naming the display
that failed, and ends with code 1 instead of Qt's abort."""

import os
import subprocess
import sys
import tempfile

DISPLAY_UNSET = "zolvar : aucun affichage graphique disponible (la variable DISPLAY n'est pas définie).\n"


def start(binary, **variables):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR")}
    env.update(variables)
    with tempfile.TemporaryDirectory(prefix="zolvar-display-") as home:
        env.setdefault("HOME", home)
        env.setdefault("XDG_RUNTIME_DIR", home)
        return subprocess.run([binary], env=env, capture_output=True, timeout=60)


def main():
    binary = os.path.abspath(sys.argv[1])
    cases = [
        ("no display at all", {}, DISPLAY_UNSET),
        ("an X display nobody serves", {"DISPLAY": ":299"},
         "zolvar : aucun affichage graphique disponible "
         "(impossible de joindre l'affichage :299).\n"),
        ("a Wayland-only session with no compositor", {"WAYLAND_DISPLAY": "wayland-299"},
         "zolvar : aucun affichage graphique disponible "
         "(impossible de joindre l'affichage Wayland wayland-299).\n"),
        ("both unreachable: the X display is named", {"DISPLAY": ":299",
                                                       "WAYLAND_DISPLAY": "wayland-299"},
         "zolvar : aucun affichage graphique disponible "
         "(impossible de joindre l'affichage :299).\n"),
    ]
    failures = 0
    for name, variables, expected in cases:
        result = start(binary, **variables)
        err = result.stderr.decode("utf-8", "replace")
        if result.returncode == 1 and err == expected:
            print(f"PASS {name}")
        else:
            failures += 1
            print(f"FAIL {name}: code {result.returncode}, stderr {err!r}")
    print(f"{len(cases) - failures}/{len(cases)} passed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

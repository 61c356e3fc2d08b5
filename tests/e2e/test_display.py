"""No display to reach: the program says so in French, naming the display
that failed, and ends with code 1 instead of Qt's abort. A Wayland-only
session (a headless weston, no X server) runs it on Qt's Wayland platform."""

import os
import re
import shutil
import signal
import subprocess
import tempfile

import pytest

from waiting import DEFAULT_TIMEOUT, wait_until
from xserver import die_with_parent, end_process

DISPLAY_UNSET = "zolvar : aucun affichage graphique disponible (la variable DISPLAY n'est pas définie).\n"


def start(binary, **variables):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR")}
    env.update(variables)
    with tempfile.TemporaryDirectory(prefix="zolvar-display-") as home:
        env.setdefault("HOME", home)
        env.setdefault("XDG_RUNTIME_DIR", home)
        return subprocess.run([binary], env=env, capture_output=True, timeout=60)


# A placement stored by a run under X11: the compositor places the window
# itself, so a run on Wayland keeps these lines as they are.
STORED_PLACEMENT = ("[TForm1]\r\nFlags=0\r\nShowCmd=1\r\nMinMaxPos=-1,-1,-1,-1\r\n"
                    "NormPos(1024x768)=300,200,672,404\r\nNormPos=300,200,672,404\r\n"
                    "Visible=0\r\n")


def test_a_wayland_only_session_runs(zolvar):
    """The window sends its first painted frame to a compositor with no X
    server: with WAYLAND_DEBUG=1, libwayland logs every request, and a
    surface given a buffer and committed is a frame on screen. SIGTERM then
    ends the program with code 0, and its save keeps the stored placement
    and writes the texts."""
    with tempfile.TemporaryDirectory(prefix="zolvar-wayland-") as folder:
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        program = os.path.join(folder, "zolvar")
        shutil.copy2(zolvar, program)
        settings = os.path.join(folder, "zolvar.ini")
        with open(settings, "wb") as f:
            f.write(STORED_PLACEMENT.encode("cp1252"))
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(XDG_RUNTIME_DIR=runtime, HOME=folder)
        if "LSAN_OPTIONS" in env:
            # Mesa's EGL driver, loaded by Qt's Wayland client, keeps no frame
            # pointers: the fast unwinder stops inside it, and the listed leak
            # of that system library (scripts/lsan.supp) could not be told
            # from one of ours.
            env["LSAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        with open(os.path.join(folder, "weston.log"), "wb") as log:
            weston = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--socket=wayland-zolvar",
                 "--idle-time=0"], env=env, stdout=log, stderr=log, start_new_session=True,
                preexec_fn=die_with_parent)
            try:
                socket = os.path.join(runtime, "wayland-zolvar")
                wait_until(lambda: os.path.exists(socket) or weston.poll() is not None,
                           what="weston's socket")
                assert weston.poll() is None, open(os.path.join(folder, "weston.log")).read()
                env.update(WAYLAND_DISPLAY="wayland-zolvar", WAYLAND_DEBUG="1")
                err_path = os.path.join(folder, "zolvar.err")
                with open(err_path, "wb") as err:
                    app = subprocess.Popen([program], cwd=folder, env=env,
                                           stdout=subprocess.DEVNULL, stderr=err,
                                           preexec_fn=die_with_parent)
                try:
                    def framed():
                        with open(err_path, errors="replace") as f:
                            text = f.read()
                        return re.search(r"wl_surface@\d+\.attach\(wl_buffer@\d+", text) and \
                            ".commit()" in text.split(".attach(wl_buffer", 1)[1]
                    wait_until(lambda: framed() or app.poll() is not None,
                               what="the first frame on weston")
                    assert app.poll() is None, f"zolvar ended with code {app.returncode}"
                    app.send_signal(signal.SIGTERM)
                    code = app.wait(timeout=DEFAULT_TIMEOUT)
                finally:
                    end_process(app)
            finally:
                end_process(weston)
        assert code == 0, code
        with open(settings, "rb") as f:
            saved = f.read().decode("cp1252")
        assert saved.startswith(STORED_PLACEMENT), saved
        assert "\r\nLabel1_Caption=Zolvar !\r\n" in saved, saved


@pytest.mark.parametrize("variables, expected", [
    pytest.param({}, DISPLAY_UNSET, id="no_display_at_all"),
    pytest.param({"DISPLAY": ":299"},
                 "zolvar : aucun affichage graphique disponible "
                 "(impossible de joindre l'affichage :299).\n",
                 id="an_X_display_nobody_serves"),
    pytest.param({"WAYLAND_DISPLAY": "wayland-299"},
                 "zolvar : aucun affichage graphique disponible "
                 "(impossible de joindre l'affichage Wayland wayland-299).\n",
                 id="Wayland_only_with_no_compositor"),
    pytest.param({"DISPLAY": ":299", "WAYLAND_DISPLAY": "wayland-299"},
                 "zolvar : aucun affichage graphique disponible "
                 "(impossible de joindre l'affichage :299).\n",
                 id="both_unreachable_the_X_display_is_named"),
])
def test_no_display_to_reach(zolvar, variables, expected):
    result = start(zolvar, **variables)
    err = result.stderr.decode("utf-8", "replace")
    assert (result.returncode, err) == (1, expected)

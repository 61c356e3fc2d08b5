"""pytest's side of the end-to-end tests: the program under test
(--zolvar PATH), the window manager (--wm NAME), and a fresh harness
Session for each test that asks for `session`.

A test marked @pytest.mark.ini(text) starts from that settings file beside
the program. A script whose tests need a Session of its own overrides the
`session_class` fixture. Tests that need other users than the one running
them ask for `ordinary_user` or `two_users` (users.py). SIGTERM (a CI time-out), SIGHUP and SIGINT end the
whole run after closing its sessions, with exit status 128 + the signal."""

import os

import pytest

import harness
import users
import xserver

_ended_by = []  # the Terminated that ended the run, if one did


def pytest_addoption(parser):
    group = parser.getgroup("zolvar", "Zolvar end-to-end tests")
    group.addoption("--zolvar", metavar="PATH", help="the zolvar binary under test")
    group.addoption("--wm", metavar="NAME", default=xserver.DEFAULT_WM,
                    choices=sorted(xserver.WINDOW_MANAGERS),
                    help="the window manager of every session (default: %(default)s)")


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "ini(text): the session starts with this settings file beside the program")
    config.addinivalue_line(
        "markers", "late_reader: the screen reader starts after the program (test_orca_speech)")
    config.addinivalue_line(
        "markers", "speak_tooltips: the screen reader speaks tooltips (test_orca_speech)")
    xserver.end_cleanly_on_signals()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when == "call":
        item.zolvar_failed = report.failed  # the session keeps its evidence


def pytest_keyboard_interrupt(excinfo):
    # pytest ends the run on an interrupt, wherever it comes from.
    if isinstance(excinfo.value, xserver.Terminated):
        _ended_by.append(excinfo.value)


@pytest.hookimpl(trylast=True)
def pytest_sessionfinish(session):
    if _ended_by:
        session.exitstatus = _ended_by[0].code


@pytest.fixture
def zolvar(request):
    """The absolute path of the binary under test."""
    path = request.config.getoption("--zolvar")
    if not path:
        pytest.fail("no program to test: give --zolvar path/to/zolvar", pytrace=False)
    return os.path.abspath(path)


@pytest.fixture
def wm(request):
    return request.config.getoption("--wm")


@pytest.fixture
def session_class():
    return harness.Session


@pytest.fixture
def session(request, session_class, zolvar, wm):
    """A fresh session (a display, a window manager, the program started),
    closed after the test; kept as evidence if the test failed."""
    marker = request.node.get_closest_marker("ini")
    started = session_class(zolvar, ini_text=marker.args[0] if marker else None, wm=wm)
    started.__enter__()
    try:
        yield started
    finally:
        failed = getattr(request.node, "zolvar_failed", False)
        if failed:
            started._keep_evidence()
        started.close(keep=failed)


@pytest.fixture
def ordinary_user():
    """An ordinary user made for the test and removed after it (as root, as
    CI runs); without root, the account running the test."""
    with users.ordinary_user() as user:
        yield user


@pytest.fixture
def two_users():
    """Two ordinary users made for the test: the user and another one of the
    same machine. Only root can make them."""
    if not users.can_make_users():
        pytest.skip("two users of one machine: only root can make them (CI runs as root)")
    with users.ordinary_users(2) as made:
        yield made

"""Zolvar as a screen reader meets it: the AT-SPI tree of each window, read
over the accessibility bus with pyatspi, checked against one table; the new
count announced after Enter; the keyboard menu on a real display; the date
label renamed through its accessible action and read anew with its field."""

import os
import signal
import subprocess

# pyatspi is a Debian package of the system's Python: run under
# /usr/bin/python3, as ctest does.
import gi  # noqa: F401
import pyatspi
import pytest

import harness
import program
from clock import clock_texts
from waiting import DEFAULT_TIMEOUT, HarnessError, wait_until
from xserver import die_with_parent

# pyatspi still calls the AT-SPI functions that libatspi calls deprecated.
pytestmark = pytest.mark.filterwarnings("ignore:Atspi.* is deprecated:DeprecationWarning")

TITLE = "Mes vacances !"
PROMPT = "Entrez un libellé pour la date :\n(30 caractères maximum)."
NEW_LABEL = "Fin de contrat :"
NEW_TITLE = "Zolvar au clavier"


class AccessibleSession(harness.Session):
    """A session with its own D-Bus session bus, from which the AT-SPI
    accessibility bus and registry are started on demand, and Qt's bridge
    always on."""

    def start_app(self):
        if getattr(self, "_bus", None) is None:
            self._bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=self._log("dbus.log"), start_new_session=True,
                preexec_fn=die_with_parent)
            self._helpers.append(self._bus)
            address = self._bus.stdout.readline().decode().strip()
            if not address:
                raise HarnessError("dbus-daemon gave no address")
            self.env.update(DBUS_SESSION_BUS_ADDRESS=address,
                            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            # This process reads the tree over the same buses.
            os.environ.update(DBUS_SESSION_BUS_ADDRESS=address, DISPLAY=self.display)
            os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        return super().start_app()

    def close(self, keep=False):
        bus = getattr(self, "_bus", None)
        super().close(keep)
        # The accessibility bus and registry it started share its group.
        if bus is not None:
            try:
                os.killpg(bus.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass


@pytest.fixture
def session_class():
    return AccessibleSession


# -- reading the tree ----------------------------------------------------------

def nodes(root):
    """Every node under root, root included, depth first."""
    yield root
    for child in root:
        if child is not None:
            yield from nodes(child)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def text(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def related(node, relation):
    return [r.getTarget(i).name for r in node.getRelationSet()
            if r.getRelationType() == relation for i in range(r.getNTargets())]


def application():
    def found():
        desktop = pyatspi.Registry.getDesktop(0)
        return next((app for app in desktop if app is not None and app.name == program.APPLICATION), None)
    return wait_until(found, what="Zolvar on the accessibility bus")


def window(app, role, name):
    """Waits for a showing top-level node of that role and name."""
    def found():
        for child in app:
            if (child is not None and child.getRoleName() == role and child.name == name
                    and child.getState().contains(pyatspi.STATE_SHOWING)):
                return child
        return None
    return wait_until(found, what=f"the {role} {name!r} in the tree")


def wait_closed(app, role, name):
    """Waits until no showing top-level node has that role and name (xdotool
    cannot match titles with accents)."""
    def closed():
        return not any(child is not None and child.getRoleName() == role and child.name == name
                       and child.getState().contains(pyatspi.STATE_SHOWING) for child in app)
    wait_until(closed, what=f"the {role} {name!r} to close")


def focus(session, pattern):
    """Gives the focus to the visible window whose title matches `pattern`
    (ASCII: xdotool matches no accents) and waits until it holds it: a
    window opened by an accessible action need not get it by itself."""
    def found():
        out = session.tool(["xdotool", "search", "--onlyvisible", "--name", pattern],
                           check=False)
        return [int(i) for i in out.split()]
    window_id = wait_until(found, what=f"a window matching {pattern!r}")[0]
    session.activate(window_id)
    wait_until(lambda: session.focused_window() == window_id,
               what=f"the focus in {pattern!r}")


def find(root, role, name):
    """The one node of that role and name (a name, or a function giving the
    names it may have)."""
    names = name() if callable(name) else {name}
    matches = [n for n in nodes(root) if n.getRoleName() == role and n.name in names]
    assert len(matches) == 1, (f"{len(matches)} nodes {role} {name!r} in "
                               f"{[(n.getRoleName(), n.name) for n in nodes(root)]}")
    return matches[0]


# What each window must say: (window, role, name, expectations); the name
# may be a function giving the names it may have. Expected keys: actions
# (exact list of the program's own, Qt's SetFocus and Press aside),
# description (a part of it), description_is (all of it), text (exact, or a
# set of choices), labelled_by / label_for (the name at the other end).
EXPECTED = [
    ("main", "frame", TITLE,
     {"actions": ["Modifier le titre"], "description": "Info-bulle : "}),
    ("main", "label", "Nous sommes le", {"label_for": "Date d'origine"}),
    ("main", "text", "Date d'origine", {"labelled_by": "Nous sommes le"}),
    ("main", "label", "Date prévue pour la Retraite :",
     {"actions": ["Modifier le libellé"], "label_for": "Date du jour J"}),
    ("main", "text", "Date du jour J", {"labelled_by": "Date prévue pour la Retraite :"}),
    ("main", "push button", "Actualiser", {"description": "après un changement de date"}),
    ("main", "push button", "Quitter", {"description_is": "Ferme Zolvar"}),
    ("main", "animation", "Mascotte",
     {"actions": ["Ouvrir Vevar"], "description": "Info-bulle : "}),
    ("main", "label", clock_texts,
     {"text": clock_texts, "description": "Horloge"}),
    ("main", "status bar", "Compte à rebours", {}),
    ("help", "image", "Emblème de Zolvar", {}),
    ("help", "push button", "OK", {"description": "Ferme l'aide"}),
    ("vevar", "animation", "Ver", {"description": "Le ver de Zolvar"}),
    ("vevar", "push button", "Bof !", {}),
    ("input", "label", PROMPT, {"label_for": "Texte saisi"}),
    ("input", "text", "Texte saisi", {"labelled_by": PROMPT}),
]

QT_ACTIONS = {"SetFocus", "Press", "Toggle"}


def check_window(name, root):
    """Checks the table's rows for this window and that every node in it
    has a name or a description."""
    for node in nodes(root):
        # A panel that only groups other nodes needs no words of its own,
        # nor do the parts Qt builds a text box from (its viewport, the
        # holders of its scroll bars).
        if node.getRoleName() == "panel" and node.childCount > 0:
            continue
        # Nor does a notification, whose labels carry its text (Orca would
        # leave out of its braille message a label that its name holds).
        if node.getRoleName() == "notification" and node.childCount > 0:
            continue
        if node.parent.getRoleName() == "text":
            continue
        # Screen readers skip what is not on screen (a scroll bar that is
        # always off).
        if not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        assert node.name or node.description, \
            (f"{name}: a {node.getRoleName()} with neither name nor description, in "
             f"{node.parent.getRoleName()} {node.parent.name!r}")
    for where, role, node_name, expect in EXPECTED:
        if where != name:
            continue
        node = find(root, role, node_name)
        what = f"{where}: {role} {node.name!r}"
        if "actions" in expect:
            own = [a for a in actions(node) if a not in QT_ACTIONS]
            assert own == expect["actions"], f"{what}: actions {actions(node)}"
        if "description" in expect:
            assert expect["description"] in node.description, \
                f"{what}: description {node.description!r}"
        if "description_is" in expect:
            assert node.description == expect["description_is"], \
                f"{what}: description {node.description!r}"
        if "text" in expect:
            wanted = expect["text"]() if callable(expect["text"]) else {expect["text"]}
            assert text(node) in wanted, f"{what}: text {text(node)!r}, wanted {wanted}"
        if "labelled_by" in expect:
            assert related(node, pyatspi.RELATION_LABELLED_BY) == [expect["labelled_by"]], \
                f"{what}: labelled by {related(node, pyatspi.RELATION_LABELLED_BY)}"
        if "label_for" in expect:
            assert related(node, pyatspi.RELATION_LABEL_FOR) == [expect["label_for"]], \
                f"{what}: label for {related(node, pyatspi.RELATION_LABEL_FOR)}"


def do_action(node, name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    assert action.doAction(names.index(name))


class Listener:
    """Keeps the AT-SPI events of some types; poll() lets them in."""

    def __init__(self, *types):
        from gi.repository import GLib
        self._context = GLib.MainContext.default()
        self.events = []
        self._types = types
        for kind in types:
            pyatspi.Registry.registerEventListener(self._keep, kind)

    def _keep(self, event):
        try:
            source = event.source
            # A notification carries its text in the labels it holds (Orca
            # builds its braille message from them), not in its name.
            text = source.name or " ".join(
                child.name for child in source if child is not None
                and child.getRoleName() == "label")
            self.events.append((event.type, event.detail1, source.getRoleName(), text))
        except Exception:
            pass

    def poll(self):
        while self._context.iteration(False):
            pass
        return self.events

    def close(self):
        for kind in self._types:
            pyatspi.Registry.deregisterEventListener(self._keep, kind)


@pytest.mark.ini(f"[TForm1]\r\nLabel1_Caption={TITLE}\r\n")
def test_screen_reader_reads_every_window_and_renames_the_label(session):
    main_id = session.window(TITLE)
    session.wait_above(main_id)
    app = application()
    # Registered early: Qt learns of a new listener asynchronously.
    listener = Listener("object:state-changed:showing")
    main = window(app, "frame", TITLE)
    check_window("main", main)

    # Enter in the target date refreshes; the count is announced although
    # the focus stays in the field. Enter again if Qt had not yet heard of
    # the listener.
    session.activate(main_id)

    def announced():
        return any(kind.startswith("object:state-changed:showing") and shown == 1
                   and role == "notification" and text.startswith("Nombre de jour")
                   for kind, shown, role, text in listener.poll())
    for attempt in range(5):
        session.key("Return")
        try:
            wait_until(announced, timeout=DEFAULT_TIMEOUT / 5,
                       what="the new count announced as a notification")
            break
        except HarnessError:
            if attempt == 4:
                raise
    listener.close()

    session.key("F1")
    check_window("help", window(app, "dialog", program.HELP))
    focus(session, program.name_pattern(program.HELP))
    session.key("Escape")
    session.wait_gone(program.HELP)

    session.wait_above(main_id)
    do_action(find(main, "animation", "Mascotte"), "Ouvrir Vevar")
    check_window("vevar", window(app, "dialog", program.VEVAR))
    focus(session, program.name_pattern(program.VEVAR))
    session.key("Escape")
    session.wait_gone(program.VEVAR)

    # Without a mouse: the menu key's menu, its letter T, renames the title,
    # and the window is read by its new name.
    session.wait_above(main_id)
    session.activate(main_id)
    session.key("shift+F10")
    session.key("t")
    window(app, "dialog", program.TITLE_BOX)
    focus(session, program.name_pattern(program.TITLE_BOX))
    session.key("ctrl+a")
    session.type(NEW_TITLE)
    session.key("Return")
    wait_closed(app, "dialog", program.TITLE_BOX)
    main = window(app, "frame", NEW_TITLE)

    session.wait_above(main_id)
    do_action(find(main, "label", "Date prévue pour la Retraite :"), "Modifier le libellé")
    check_window("input", window(app, "dialog", program.LABEL_BOX))
    focus(session, program.name_pattern(program.LABEL_BOX))
    session.key("ctrl+a")
    session.type(NEW_LABEL)
    session.key("Return")
    wait_closed(app, "dialog", program.LABEL_BOX)
    field = find(main, "text", "Date du jour J")
    wait_until(
        lambda: related(field, pyatspi.RELATION_LABELLED_BY) == [NEW_LABEL],
        what="the target date read with its new label")
    assert find(main, "label", NEW_LABEL)
    assert session.running()


"""What the end-to-end tests know of the program: its windows' titles, the
spots they click in the main window's layout, and its settings keys. The
program's own sources are the homes of these facts: a fast test
(settings/tests/SettingsSchemaTest.cpp) holds this copy to them."""

import re

MAIN = "Zolvar !"  # the main window's default title
APPLICATION = "Zolvar"  # the application's name, as a screen reader lists it
BOX = APPLICATION  # a message box (an invalid date, a file that cannot be written)
HELP = "Aide de Zolvar"
VEVAR = "Vevar"
LABEL_BOX = "Saisie du libellé date"
TITLE_BOX = "Saisie du titre de la fenêtre"

# Spots of the main window's client area: the mascot until its first hop,
# 32 seconds in; the help button; the date label (Label3); the window's bare
# background.
MASCOT_CENTRE = (331 + 11, 50 + 16)
HELP_BUTTON = (335 + 8, 6 + 6)
LABEL3_SPOT = (13 + 30, 63 + 8)
BACKGROUND_SPOT = (230, 12)

# Every key of the settings file, in the order a save writes them.
KEYS = ["Flags", "ShowCmd", "MinMaxPos(1024x768)", "MinMaxPos", "NormPos(1024x768)",
        "NormPos", "Visible", "MsqDepart_Text", "Label3_Caption", "Label1_Caption"]


def name_pattern(title):
    """A pattern for `xdotool search --name` that matches `title` whole. Its
    regular expressions read bytes: a character outside ASCII stands as any
    run of non-blanks."""
    return "^" + "".join(re.escape(c) if c.isascii() else "[^ ]+" for c in title) + "$"

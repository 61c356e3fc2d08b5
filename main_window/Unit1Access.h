// Keyboard and screen-reader access to the main window: its double-click
// features as accessible actions and as a keyboard menu, Enter on its
// buttons, labels linked to their fields, tooltips in the descriptions.
#pragma once

#include <QString>
#include <QStringList>

class TForm1;

// Sets all of it up on a built window; its constructor calls it once.
void makeAccessible(TForm1* form);

// The entries of the keyboard menu (the Menu key, Shift+F10), with their
// letters marked by "&"; the accessible actions bear the same names.
QStringList featureMenuEntries();

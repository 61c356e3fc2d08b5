// Secondary windows whose title bar holds the caption alone: no window
// menu, no minimise, maximise or close button; and the frame the window
// manager draws around them.
#pragma once

#include <QMargins>
#include <optional>

class QDialog;
class QWidget;

namespace widgets {

// Asks the window manager, before every showing of `window`, for a border
// and a title bar only, and for no minimise or maximise action (Qt's window
// flags alone leave every decoration to the window manager's choice). Where
// the window manager minimises it all the same, it comes back at once, with
// the main window if that went too; where it maximises it, it goes back to
// its fixed size and its last place, and every showing starts there.
void showTitleBarOnly(QWidget* window);

// Ends a modal showing of `dialog` with `result` (as QDialog::done), keeping
// its native window: QDialog::done closes the window, and Qt then destroys
// the native one, which the window manager would place afresh at the next
// showing. A close from the window manager is the dialog's reject().
void hideDialog(QDialog* dialog, int result);

// The frame the window manager draws around a title-bar-only window: as it
// stands while on screen, else as last seen there, else as the window
// manager says it will draw it (asked once, with a short bounded wait).
// Nothing when no window manager answers, or off X11.
std::optional<QMargins> titleBarFrame(QWidget* window);

// Tells that the program has just placed `window` for its next showing;
// otherwise each showing puts it back where it was last.
void titleBarWindowPlaced(QWidget* window);

} // namespace widgets
